// Prepare Templates changes nothing in a template but the opacity bytes of
// the frames it tags: on files built with what designers' editors write, and
// on every file of the PSD corpus that loads.
#include "preparation/tag_in_place.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <utility>

#include "io/error.h"
#include "io/file_bytes.h"
#include "preparation/opacity_markers.h"
#include "preparation/prepare_templates.h"
#include "preparation/tag_placeholders.h"
#include "psd/psd_loader.h"
#include "support/designer_templates.h"
#include "support/psd_corpus.h"
#include "support/temp_dir.h"

namespace pfg {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::operator+;

// A Unix time in seconds, set as both access and modification time; the tests compare
// st_mtim.tv_sec with it to tell whether the batch wrote a file after it was backdated.
constexpr std::int64_t kLongAgo = 1'600'000'000;

// Keeps only the texts passed to ShowMessage and ignores every other hook, so a test can count and
// read the messages a run showed; Run clears the list before each batch.
class MessageHooks : public PrepareHooks {
public:
    std::vector<std::string> messages;
    void SetStatus(std::string_view) override {}
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
    void ProcessMessages() override {}
    void SetBusyCursor(bool) override {}
    void SuspendViewUpdates() override {}
    void ResumeViewUpdates() override {}
    void RereadDestinationList() override {}
};

// Reads the whole file, with a limit of 1 GiB passed to ReadFileBytes.
Bytes Read(const fs::path& file) { return ReadFileBytes(file, std::uint64_t{1} << 30); }

// A failed stat marks the test as failed but still returns the zeroed struct, so the caller's
// comparisons go on and report too.
struct stat Status(const fs::path& file) {
    struct stat status{};
    EXPECT_EQ(::stat(file.c_str(), &status), 0) << file;
    return status;
}

// Sets the modification time far back, so that any later write shows in it.
void SetModifiedLongAgo(const fs::path& file) {
    // The first entry is the access time and the second the modification time, both with zero
    // nanoseconds; flags 0 follows a symbolic link to its target.
    const timespec times[2] = {{kLongAgo, 0}, {kLongAgo, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

// Loads layers as separate layers, replacing any already there; a failed load only marks the test
// and still returns the document.
LayeredDocument LoadForBatch(const fs::path& file) {
    LayeredDocument document;
    document.Params().PSD_LoadLayers = true;
    document.Params().PSD_ReplaceLayers = true;
    EXPECT_TRUE(LoadFromFilePSD(document, file));
    return document;
}

// Where each frame the batch tags keeps its opacity byte, and the byte it
// must end up with: 252 for a landscape frame, 249 for a portrait one.
std::map<std::uint64_t, std::uint8_t> FrameBytes(const fs::path& file) {
    const LayeredDocument document = LoadForBatch(file);
    std::map<std::uint64_t, std::uint8_t> frames;
    // Starts at 1 because a mask is taken to belong to the layer just below it, and layer 0 has
    // none.
    for (int i = 1; i < document.LayersCount(); ++i) {
        if (!document.Layers(i).IsMask) continue;
        const Layer& frame = document.Layers(i - 1);
        // Frames carrying the exempt marker are not tagged, so they get no entry and any change to
        // their byte fails the test.
        if (OpacityPercent(frame) == ExemptMarker) continue;
        EXPECT_TRUE(frame.OpacityByteOffset) << file << " layer " << i - 1;
        // A frame without an offset is reported above and left out of the map. Width >= Height
        // counts a square frame as landscape: 140×90 gives 252, 60×130 gives 249, 50×50 gives 252.
        if (frame.OpacityByteOffset) frames[*frame.OpacityByteOffset] = frame.Width() >= frame.Height() ? 252 : 249;
    }
    return frames;
}

bool LoadsWithLayers(const fs::path& file) {
    LayeredDocument document;
    document.Params().PSD_LoadLayers = true;
    // A load that throws Error is treated like one that returns false, so such a corpus file is
    // skipped instead of failing the test.
    try {
        return LoadFromFilePSD(document, file);
    } catch (const Error&) {
        return false;
    }
}

// The corpus files the batch can load, when the corpus is there.
std::vector<test::DesignerTemplate> CorpusTemplates() {
    std::vector<test::DesignerTemplate> templates;
    if (!test::PsdCorpusPresent()) return templates;
    for (const fs::path& file : test::PsdCorpusDocuments(test::PsdCorpusFolder())) {
        // Corpus templates get an empty frame list, so only the loader's offsets check them, not
        // the built-frame comparison further down.
        if (LoadsWithLayers(file)) templates.push_back({file.filename().string(), Read(file), {}});
    }
    return templates;
}

class TagInPlaceBatch : public ::testing::Test {
protected:
    void SetUp() override {
        // Empty photo folders: frames keep their pixels, which is all the previews need here.
        for (const char* sub : {"Photos/Landscape", "Photos/Portrait", "src"}) fs::create_directories(dir_ / sub);
    }

    // Writes the templates into the source folder, dated long ago.
    std::vector<std::string> Place(const std::vector<test::DesignerTemplate>& templates) {
        std::vector<std::string> names;
        for (const auto& t : templates) {
            const fs::path file = Source(t.name);
            // The temporary stream is closed at the end of this statement, before the time is set,
            // so the close cannot move the modification time forward again.
            std::ofstream(file, std::ios::binary)
                .write(reinterpret_cast<const char*>(t.bytes.data()), static_cast<std::streamsize>(t.bytes.size()));
            SetModifiedLongAgo(file);
            names.push_back(t.name);
        }
        return names;
    }

    BatchTally Run(const std::vector<std::string>& names) {
        hooks_.messages.clear();
        // document_ and hooks_ persist across runs; each run gets fresh inputs for the same
        // folder.
        auto inputs = PrepareInputs::ForFolder(dir_.Path(), dir_ / "src", names, 7);
        return PrepareTemplates(document_, inputs, hooks_);
    }

    fs::path Source(const std::string& name) const { return dir_ / "src" / name; }

    test::TempDir dir_;
    LayeredDocument document_;
    MessageHooks hooks_;
};

// rfind from position 0 can only match at the start, so this is a prefix test.
bool StartsWith(const std::string& text, const std::string& lead) { return text.rfind(lead, 0) == 0; }

// The closing message alone: nothing was reported about any template.
void ExpectOnlyTheClosingMessage(const std::vector<std::string>& messages) {
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(StartsWith(messages[0], "Completed processing all files\r")) << messages[0];
}

TEST_F(TagInPlaceBatch, OnlyTheFramesOpacityBytesChange) {
    std::vector<test::DesignerTemplate> templates = test::DesignerTemplates();
    const auto corpus = CorpusTemplates();
    if (corpus.empty()) std::cout << "PSD corpus not found at " << test::PsdCorpusFolder() << "; built templates only\n";
    templates.insert(templates.end(), corpus.begin(), corpus.end());
    const std::vector<std::string> names = Place(templates);
    fs::create_directories(dir_ / "links");
    // A second name for the first template: with st_nlink and st_ino checked below and the link
    // read back at the end, a batch that replaced the file instead of writing into it would be
    // caught.
    fs::create_hard_link(Source(names.front()), dir_ / "links" / names.front());
    std::map<std::string, std::map<std::uint64_t, std::uint8_t>> frames;
    std::map<std::string, struct stat> before;
    for (const auto& name : names) {
        frames[name] = FrameBytes(Source(name));
        before[name] = Status(Source(name));
    }

    EXPECT_TRUE(Run(names).Clean());
    ExpectOnlyTheClosingMessage(hooks_.messages);
    int changedFiles = 0;
    for (const auto& t : templates) {
        SCOPED_TRACE(t.name);
        const Bytes after = Read(Source(t.name));
        // Tagging only rewrites bytes in place, so the size must not change.
        ASSERT_EQ(after.size(), t.bytes.size());
        const struct stat status = Status(Source(t.name));
        EXPECT_EQ(status.st_ino, before[t.name].st_ino);
        EXPECT_EQ(status.st_mode, before[t.name].st_mode);
        EXPECT_EQ(status.st_nlink, before[t.name].st_nlink);
        const auto& want = frames[t.name];
        // Every byte that differs must sit at some frame's opacity offset, whatever value it took.
        for (std::size_t i = 0; i < after.size(); ++i) {
            if (after[i] == t.bytes[i]) continue;
            const auto frame = want.find(i);
            EXPECT_TRUE(frame != want.end()) << "byte " << i << " changed from " << int{t.bytes[i]} << " to "
                                             << int{after[i]} << ", which is no frame's opacity";
        }
        std::vector<test::BuiltFrame> tagged;
        // The map iterates in ascending offset, so tagged lists frames in file order, which is the
        // order the built frames are compared in.
        for (const auto& [offset, value] : want) {
            EXPECT_EQ(after[offset], value) << "frame opacity at " << offset;
            tagged.push_back({t.bytes[offset], after[offset]});
        }
        // The bool adds 1 for each file the batch changed.
        changedFiles += after != t.bytes;
        if (t.frames.empty()) continue;
        // The built templates say what their frames hold, independently of the loader's offsets.
        std::vector<test::BuiltFrame> built;
        for (const auto& f : t.frames) {
            // Built frames whose stored byte is 247 are dropped before the counts are compared, as
            // they have no entry in the offsets map.
            if (f.storedOpacity != 247) built.push_back(f);
        }
        ASSERT_EQ(tagged.size(), built.size());
        for (std::size_t k = 0; k < built.size(); ++k) {
            EXPECT_EQ(tagged[k].storedOpacity, built[k].storedOpacity) << "frame " << k;
            EXPECT_EQ(tagged[k].taggedOpacity, built[k].taggedOpacity) << "frame " << k;
        }
    }
    // Makes a batch that tags nothing fail, since the byte checks above would all pass for
    // untouched files.
    EXPECT_GE(changedFiles, 5);
    EXPECT_EQ(Read(dir_ / "links" / names.front()), Read(Source(names.front())));
}

// After the first run tags the files, they are backdated and made read-only (0444): a second run
// must still be clean and leave the modification time at kLongAgo.
TEST_F(TagInPlaceBatch, ASecondRunWritesNothingEvenToReadOnlyTemplates) {
    const std::vector<std::string> names = Place(test::DesignerTemplates());
    EXPECT_TRUE(Run(names).Clean());
    std::map<std::string, Bytes> tagged;
    for (const auto& name : names) {
        tagged[name] = Read(Source(name));
        SetModifiedLongAgo(Source(name));
        ASSERT_EQ(::chmod(Source(name).c_str(), 0444), 0);
    }
    EXPECT_TRUE(Run(names).Clean());
    ExpectOnlyTheClosingMessage(hooks_.messages);
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Read(Source(name)), tagged[name]);
        EXPECT_EQ(Status(Source(name)).st_mtim.tv_sec, kLongAgo) << "written again";
    }
}

// Changes the template once, when the batch's load of it has finished.
class ChangeAfterLoad : public DocumentEvents {
public:
    explicit ChangeAfterLoad(std::function<void()> change) : change_(std::move(change)) {}
    void OnProgress(int) override {}
    // std::exchange empties change_ before the call, so the change runs only at the first
    // OnFinishWork and later calls do nothing.
    void OnFinishWork() override {
        if (change_) std::exchange(change_, nullptr)();
    }

private:
    std::function<void()> change_;
};

TEST_F(TagInPlaceBatch, ATemplateChangedAfterItsLoadIsNotWritten) {
    const auto templates = test::DesignerTemplates();
    const test::DesignerTemplate& page = templates.front();
    const fs::path file = Source(page.name);
    Place({page});
    // The lowest tagged offset in the file; this relies on the first built template having at
    // least one frame to tag.
    const std::uint64_t frameOffset = FrameBytes(file).begin()->first;
    // Opening with in|out writes over the existing file without truncating it, keeping its inode,
    // as an in-place save would.
    const auto overwrite = [file](const Bytes& bytes) {
        std::ofstream(file, std::ios::binary | std::ios::in | std::ios::out)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    struct Case {
        std::string name;
        std::function<void()> change;
    };
    Bytes resaved = page.bytes;
    // Flipping the last byte changes the content but not the size.
    resaved.back() ^= 0xFF;
    Bytes retagged = page.bytes;
    retagged[frameOffset] = 17;
    const std::vector<Case> cases{
        {"saved again in place", [&] { overwrite(resaved); }},
        {"saved as a new file over it",
         [&] {
             // A new file replaces the old one and is then backdated, so the modification time
             // alone does not show the change.
             WriteFileReplacing(file, resaved);
             SetModifiedLongAgo(file);
         }},
        {"grown", [&] { overwrite(page.bytes + Bytes{0, 0, 0, 0}); }},
        {"its frame's byte changed behind the old time",
         [&] {
             // Only the frame's own opacity byte changes, and the file is backdated.
             overwrite(retagged);
             SetModifiedLongAgo(file);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores the original bytes and old time, and removes Output, so each case starts alike
        // and the check at the end sees only this case's output.
        Place({page});
        fs::remove_all(dir_ / "Output");
        ChangeAfterLoad events([&] { c.change(); });
        // Installed on the fixture's document, so the change happens between the batch's load and
        // its write; removed again after the run.
        document_.SetEvents(&events);
        const BatchTally tally = Run({page.name});
        EXPECT_EQ(tally.end, BatchEnd::Completed);
        // The changed template counts as failed while the batch itself still completes.
        EXPECT_EQ(tally.failed, 1u);
        document_.SetEvents(nullptr);
        const Bytes changed = Read(file);
        EXPECT_NE(changed, page.bytes);
        // The changes are deterministic, so repeating one on a fresh copy gives the bytes the file
        // should hold if the batch wrote nothing.
        Place({page});  // what the change wrote, to compare with: the same change again
        c.change();
        EXPECT_EQ(changed, Read(file)) << "the batch wrote into the changed file";
        ASSERT_EQ(hooks_.messages.size(), 2u);
        const std::string prefix = "Cannot read template file:\r" + file.string() + "\r";
        EXPECT_EQ(hooks_.messages[0].rfind(prefix, 0), 0u) << hooks_.messages[0];
        EXPECT_NE(hooks_.messages[0].find("changed during the batch"), std::string::npos) << hooks_.messages[0];
        EXPECT_TRUE(StartsWith(hooks_.messages[1], "Completed processing all files\r")) << hooks_.messages[1];
        EXPECT_FALSE(fs::exists(dir_ / "Output")) << "a preview of a template that was not tagged";
    }
}

// Unit level: what the batch cannot reach with a loaded file.
TEST(TagInPlace, AChangedLayerWithoutAPlaceInTheFileWritesNothing) {
    test::TempDir dir;
    const auto templates = test::DesignerTemplates();
    const fs::path file = dir / "page.psd";
    WriteFileReplacing(file, templates.front().bytes);
    TagInPlace inPlace(file);
    LayeredDocument document = LoadForBatch(file);
    // Without an offset this frame has no place in the file to write its tag.
    document.Layers(1).OpacityByteOffset.reset();  // a frame, as if it had been made in memory
    // NoteLoaded is called on the loaded document before TagPlaceholders changes it, the same
    // order the batch test below uses.
    inPlace.NoteLoaded(document);
    TagPlaceholders(document);
    // Write returns a refusal text, or nothing when it succeeds.
    const auto refusal = inPlace.Write(document);
    ASSERT_TRUE(refusal);
    // The name the file gives in Unicode.
    const std::string want = "layer 1 'Fotografie \u0444\u043e\u0442\u043e' has no opacity byte";
    EXPECT_NE(refusal->find(want), std::string::npos) << *refusal;
    // A refusal writes no byte at all, not even for the frames that do have offsets.
    EXPECT_EQ(Read(file), templates.front().bytes);
}

// Records every progress value and counts OnFinishWork calls.
class RecordingEvents : public DocumentEvents {
public:
    std::vector<int> progress;
    int finished = 0;
    void OnProgress(int percent) override { progress.push_back(percent); }
    void OnFinishWork() override { ++finished; }
};

TEST(TagInPlace, TheProgressBarMovesThroughTheWrites) {
    test::TempDir dir;
    const auto templates = test::DesignerTemplates();
    const fs::path file = dir / "page.psd";
    WriteFileReplacing(file, templates.front().bytes);  // two frames to tag
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "two bytes to write" : "nothing to write");
        TagInPlace inPlace(file);
        LayeredDocument document = LoadForBatch(file);
        inPlace.NoteLoaded(document);
        TagPlaceholders(document);
        RecordingEvents events;
        document.SetEvents(&events);
        EXPECT_FALSE(inPlace.Write(document));
        // The first run writes two bytes: 50 after the first of two, 100 after the second, then
        // 100 once more; in the second run the file is already tagged, so only the final 100
        // comes.
        EXPECT_EQ(events.progress, run == 0 ? (std::vector<int>{50, 100, 100}) : (std::vector<int>{100}));
        EXPECT_EQ(events.finished, 1);
    }
}

}  // namespace
}  // namespace pfg
