// plateforge-cli prepare killed at a random moment (SIGKILL: no handler, no
// cleanup) must leave every template loadable, with each frame's opacity byte
// either as it was or as a complete run writes it, and nothing else changed.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <random>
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

    Demo() {
        EXPECT_EQ(test::RunCli({"make-demo", "--small", install.string()}, dir.Path()).status, 0);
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

TEST(KilledPrepare, TemplatesKeepEveryByteButFrameMarkers) {
    Demo demo;
    ASSERT_GE(demo.original.size(), 4u);
    ASSERT_EQ(demo.prepared.size(), demo.original.size());

    std::mt19937 random(20240501u);
    int killedMidway = 0;
    for (int run = 0; run < 10; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const fs::path folder = demo.dir / ("run" + std::to_string(run));
        CopyTemplates(demo.original, folder);
        // Within the first half of a run: a run that writes only a few bytes per
        // template is short, and a kill after its end tests nothing.
        const auto delay = std::chrono::microseconds(random() % static_cast<std::uint32_t>(demo.fullRun.count() / 2 + 1));
        {
            test::CliProcess prepare(PrepareArgs(demo.install, folder), demo.dir / "killed-stderr.txt");
            std::this_thread::sleep_for(delay);
            prepare.Kill(SIGKILL);
            if (prepare.Wait() == -SIGKILL) ++killedMidway;
        }
        for (const auto& [name, bytes] : PsdFiles(folder)) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(demo.original.count(name)) << "a file the batch should not have made";
            NewBytes(bytes, demo.original.at(name), demo.prepared.at(name));
            EXPECT_TRUE(Loads(folder / name));
        }
        EXPECT_EQ(PsdFiles(folder).size(), demo.original.size());
        EXPECT_TRUE(test::TemporaryFiles(folder).empty()) << "tagging in place needs no temporary file";
        // The next run completes what the killed one began.
        const test::CliResult rerun = test::RunCli(PrepareArgs(demo.install, folder), demo.dir.Path());
        EXPECT_EQ(rerun.status, 0) << rerun.err;
        EXPECT_EQ(PsdFiles(folder), demo.prepared);
    }
    // Most kills must really cut a run short.
    EXPECT_GE(killedMidway, 3);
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
