// plateforge-cli prepare killed at a random moment, inside its writes too
// (SIGKILL: no handler, no cleanup), must leave every template loadable, with
// each frame's opacity byte either as it was or as a complete run writes it,
// and nothing else changed.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include "cli_process.h"
#include "preparation/tag_in_place.h"
#include "preparation/tag_placeholders.h"
#include "psd/psd_loader.h"
#include "reliability_documents.h"
#include "support/temp_dir.h"

namespace pfg {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Files = std::map<std::string, test::Bytes>;

Files PsdFiles(const fs::path& folder) {
    Files files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".psd") files[entry.path().filename().string()] = test::ReadBytes(entry.path());
    }
    return files;
}

void CopyTemplates(const Files& files, const fs::path& folder) {
    fs::create_directories(folder);
    for (const auto& [name, bytes] : files) test::WriteBytes(folder / name, bytes);
}

std::vector<std::string> PrepareArgs(const fs::path& install, const fs::path& templates) {
    return {"prepare", "--install-dir", install.string(), "--seed", "7", templates.string()};
}

bool Loads(const fs::path& file) {
    LayeredDocument document;
    document.Params().PSD_LoadLayers = true;
    document.Params().PSD_ReplaceLayers = true;
    return LoadFromFilePSD(document, file);
}

// Each byte is the old one or the one a complete run wrote; returns how many
// are new.
int NewBytes(const test::Bytes& now, const test::Bytes& old, const test::Bytes& complete) {
    EXPECT_EQ(now.size(), old.size());
    if (now.size() != old.size() || complete.size() != old.size()) return -1;
    int changed = 0;
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (now[i] == old[i]) continue;
        EXPECT_EQ(now[i], complete[i]) << "byte " << i << " is neither old nor the complete run's";
        ++changed;
    }
    return changed;
}

struct Demo {
    test::TempDir dir;
    fs::path install = dir / "demo";
    Files original;
    Files prepared;  // what a complete run leaves
    std::chrono::microseconds fullRun{};

    explicit Demo(bool small = true) {
        std::vector<std::string> make{"make-demo", install.string()};
        if (small) make.insert(make.begin() + 1, "--small");
        EXPECT_EQ(test::RunCli(make, dir.Path()).status, 0);
        original = PsdFiles(install / "Templates");
        const fs::path reference = dir / "reference";
        CopyTemplates(original, reference);
        const auto start = Clock::now();
        const test::CliResult full = test::RunCli(PrepareArgs(install, reference), dir.Path());
        fullRun = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
        EXPECT_EQ(full.status, 0) << full.err;
        prepared = PsdFiles(reference);
    }
};

// The write pause of the program (test_write_pause.h), on for the processes
// started while this lives.
class WritePauses {
public:
    explicit WritePauses(int ms) { ::setenv("PLATEFORGE_TEST_WRITE_DELAY_MS", std::to_string(ms).c_str(), 1); }
    ~WritePauses() { ::unsetenv("PLATEFORGE_TEST_WRITE_DELAY_MS"); }
    WritePauses(const WritePauses&) = delete;
    WritePauses& operator=(const WritePauses&) = delete;
};

bool IsTemplate(const std::string& file) { return fs::path(file).extension() == ".psd"; }

// The writes a paused run announced on stderr: those begun, in order, and
// those still open when it stopped.
struct AnnouncedWrites {
    std::vector<std::string> begun;
    std::multiset<std::string> open;
    int Count(bool templates) const {
        return static_cast<int>(std::count_if(begun.begin(), begun.end(),
                                              [&](const std::string& file) { return IsTemplate(file) == templates; }));
    }
};

AnnouncedWrites ReadAnnouncements(const fs::path& stderrFile) {
    static const std::string begins = "plateforge-test: write begins ";
    static const std::string ends = "plateforge-test: write ends ";
    AnnouncedWrites writes;
    std::ifstream in(stderrFile);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(begins, 0) == 0) {
            writes.begun.push_back(line.substr(begins.size()));
            writes.open.insert(writes.begun.back());
        } else if (line.rfind(ends, 0) == 0) {
            const auto it = writes.open.find(line.substr(ends.size()));
            if (it != writes.open.end()) writes.open.erase(it);
        }
    }
    return writes;
}

// Waits until the running process has begun its `nth` template (or preview)
// write, or `limit` has passed.
void AwaitWrite(const fs::path& stderrFile, bool templates, int nth, std::chrono::microseconds limit) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end && ReadAnnouncements(stderrFile).Count(templates) < nth) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::map<std::string, test::Bytes> Previews(const fs::path& install) {
    std::map<std::string, test::Bytes> previews;
    for (const auto& entry : fs::recursive_directory_iterator(install / "Output")) {
        if (entry.path().extension() == ".jpg") previews[entry.path().string()] = test::ReadBytes(entry.path());
    }
    return previews;
}

std::vector<fs::path> PreviewFolders(const fs::path& install) {
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(install / "Output")) {
        if (entry.is_directory()) folders.push_back(entry.path());
    }
    return folders;
}

TEST(KilledPrepare, TemplatesKeepEveryByteButFrameMarkers) {
    // Full-size templates, each write held open a while so that kills land
    // inside the opacity writes and the preview writes, not only between them.
    constexpr int kPauseMs = 25;
    std::optional<Demo> made;
    {
        const WritePauses pauses(kPauseMs);
        made.emplace(/*small=*/false);
    }
    Demo& demo = *made;
    ASSERT_GE(demo.original.size(), 4u);
    ASSERT_EQ(demo.prepared.size(), demo.original.size());
    const fs::path announced = demo.dir / "cli-stderr.txt";
    const AnnouncedWrites reference = ReadAnnouncements(announced);
    const int templateWrites = reference.Count(true);
    const int previewWrites = reference.Count(false);
    ASSERT_GE(templateWrites, 4) << "the reference run announced no opacity writes";
    ASSERT_GE(previewWrites, 4) << "the reference run announced no preview writes";
    const auto previews = Previews(demo.install);

    std::mt19937 random(20240501u);
    int killedMidway = 0;
    int killedInTemplateWrite = 0;
    int killedInPreviewWrite = 0;
    int leftovers = 0;  // preview temporary files a kill left for the next run
    for (int run = 0; run < 9; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const fs::path folder = demo.dir / ("run" + std::to_string(run));
        CopyTemplates(demo.original, folder);
        const fs::path killedErr = demo.dir / "killed-stderr.txt";
        {
            const WritePauses pauses(kPauseMs);
            test::CliProcess prepare(PrepareArgs(demo.install, folder), killedErr);
            // A third of the kills at any moment of a run, the others soon
            // after a random opacity or preview write has begun.
            switch (run % 3) {
            case 0:
                std::this_thread::sleep_for(
                    std::chrono::microseconds(random() % static_cast<std::uint32_t>(demo.fullRun.count() + 1)));
                break;
            case 1:
            case 2: {
                const bool templates = run % 3 == 1;
                const int count = templates ? templateWrites : previewWrites;
                AwaitWrite(killedErr, templates, 1 + static_cast<int>(random() % count), 2 * demo.fullRun);
                std::this_thread::sleep_for(std::chrono::milliseconds(random() % (2 * kPauseMs)));
                break;
            }
            }
            prepare.Kill(SIGKILL);
            if (prepare.Wait() == -SIGKILL) ++killedMidway;
        }
        const AnnouncedWrites writes = ReadAnnouncements(killedErr);
        killedInTemplateWrite += std::any_of(writes.open.begin(), writes.open.end(), IsTemplate);
        killedInPreviewWrite += std::any_of(writes.open.begin(), writes.open.end(),
                                            [](const std::string& file) { return !IsTemplate(file); });
        for (const auto& [name, bytes] : PsdFiles(folder)) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(demo.original.count(name)) << "a file the batch should not have made";
            NewBytes(bytes, demo.original.at(name), demo.prepared.at(name));
            EXPECT_TRUE(Loads(folder / name));
        }
        EXPECT_EQ(PsdFiles(folder).size(), demo.original.size());
        EXPECT_TRUE(test::TemporaryFiles(folder).empty()) << "tagging in place needs no temporary file";
        for (const fs::path& previewFolder : PreviewFolders(demo.install)) {
            leftovers += static_cast<int>(test::TemporaryFiles(previewFolder).size());
        }
        // Every preview is whole: the one the reference run wrote, or its
        // identical rewrite.
        EXPECT_EQ(Previews(demo.install), previews);
        // The next run completes what the killed one began and sweeps what
        // the kill left behind.
        const test::CliResult rerun = test::RunCli(PrepareArgs(demo.install, folder), demo.dir.Path());
        EXPECT_EQ(rerun.status, 0) << rerun.err;
        EXPECT_EQ(PsdFiles(folder), demo.prepared);
        for (const fs::path& previewFolder : PreviewFolders(demo.install)) {
            EXPECT_TRUE(test::TemporaryFiles(previewFolder).empty()) << previewFolder;
        }
        EXPECT_EQ(Previews(demo.install), previews);
    }
    std::cout << "9 kills: " << killedMidway << " mid-run, " << killedInTemplateWrite << " inside an opacity write, "
              << killedInPreviewWrite << " inside a preview write; " << leftovers
              << " temporary files left for the next run\n";
    EXPECT_GE(killedMidway, 6);
    EXPECT_GE(killedInTemplateWrite, 2) << "no kill landed inside an opacity write";
    EXPECT_GE(killedInPreviewWrite, 2) << "no kill landed inside a preview write";
}

// Ends the process at the given progress report of a write; each report
// follows one written byte.
class KillAtProgress : public DocumentEvents {
public:
    explicit KillAtProgress(int reports) : left_(reports) {}
    void OnProgress(int) override {
        if (--left_ == 0) ::kill(::getpid(), SIGKILL);
    }
    void OnFinishWork() override {}

private:
    int left_;
};

// Tags the template in a child killed after `bytes` of its writes.
int TagAndDieAfter(const fs::path& file, int bytes) {
    const pid_t child = ::fork();
    if (child == 0) {
        TagInPlace inPlace(file);
        LayeredDocument document;
        document.Params().PSD_LoadLayers = true;
        document.Params().PSD_ReplaceLayers = true;
        LoadFromFilePSD(document, file);
        inPlace.NoteLoaded(document);
        TagPlaceholders(document);
        KillAtProgress events(bytes);
        document.SetEvents(&events);
        inPlace.Write(document);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

TEST(KilledPrepare, KilledBetweenTheBytesOfOneTemplateLeavesItLoadable) {
    Demo demo;
    // The template with the most frames to tag.
    std::string name;
    int most = 0;
    for (const auto& [candidate, bytes] : demo.original) {
        const int count = NewBytes(demo.prepared.at(candidate), bytes, demo.prepared.at(candidate));
        if (count > most) std::tie(name, most) = std::tie(candidate, count);
    }
    ASSERT_GE(most, 3) << "no template with several frames to tag";
    const fs::path file = demo.dir / name;
    for (int written = 1; written < most; ++written) {
        SCOPED_TRACE(std::to_string(written) + " of " + std::to_string(most) + " bytes written");
        test::WriteBytes(file, demo.original.at(name));
        ASSERT_EQ(TagAndDieAfter(file, written), -SIGKILL);
        EXPECT_EQ(NewBytes(test::ReadBytes(file), demo.original.at(name), demo.prepared.at(name)), written);
        EXPECT_TRUE(Loads(file));
    }
}

}  // namespace
}  // namespace pfg
