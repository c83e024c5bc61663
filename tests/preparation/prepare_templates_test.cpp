/*
 * Runs PrepareTemplates end to end on a temporary folder tree: a src folder of PSD templates,
 * Photos/Landscape and Photos/Portrait sample photos, and an Output folder where each preview
 * lands under a landscape_portrait count folder such as 3_2. Templates are written from frame
 * specs by WriteTemplate or built byte by byte. RecordingHooks captures status lines, messages,
 * cursor and view calls in order, so each test checks the exact sequence shown as well as the
 * files, the tally and the opacity markers written back. Cases cover vanished, unreadable and CMYK
 * templates, damaged or missing photos, an output folder that cannot be made, an empty list and a
 * stop part way through.
 */
#include "preparation/prepare_templates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "batch/folder_listing.h"
#include "imaging/jpeg_codec.h"
#include "imaging/layers_merge_all.h"
#include "imaging/picture_loader.h"
#include "imaging/preview_jpeg.h"
#include "io/file_bytes.h"
#include "preparation/opacity_markers.h"
#include "psd/psd_loader.h"
#include "psd/psd_saver.h"
#include "support/psd_test_builder.h"
#include "support/temp_dir.h"

namespace pfg {
namespace {

// Records what the batch shows, in order; pumps are only counted.
class RecordingHooks : public PrepareHooks {
public:
    // Each entry is prefixed with its kind ("status:", "message:") or is a bare word such as
    // "busy", so a whole run compares as one vector.
    std::vector<std::string> events;
    // Kept out of events because how often messages are pumped depends on timing; tests only check
    // that it happened.
    int pumps = 0;
    void SetStatus(std::string_view text) override { events.push_back("status:" + std::string(text)); }
    void ShowMessage(std::string_view text) override { events.push_back("message:" + std::string(text)); }
    void ProcessMessages() override { ++pumps; }
    void SetBusyCursor(bool busy) override { events.push_back(busy ? "busy" : "idle"); }
    void SuspendViewUpdates() override { events.push_back("suspend"); }
    void ResumeViewUpdates() override { events.push_back("resume"); }
    void RereadDestinationList() override { events.push_back("reread"); }
};

using Bytes = std::vector<std::uint8_t>;

// Reads the whole file as raw bytes; used to prove a template was left byte for byte untouched.
Bytes ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::filesystem::path& file, const Bytes& bytes) {
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// Appends the layer at the top of the stack and returns a reference to it, positioned at x, y and
// filled with one colour.
Layer& AddLayer(LayeredDocument& document, int x, int y, int w, int h, PixelFormat format, RgbColor fill) {
    document.LayersInsert(document.LayersCount(), std::make_unique<Layer>());
    Layer& layer = document.Layers(document.LayersCount() - 1);
    layer.Image.Allocate(w, h, format);
    layer.Image.Fill(fill);
    layer.PosX = x;
    layer.PosY = y;
    return layer;
}

const RgbColor kRed{220, 20, 20};
const RgbColor kGreen{20, 200, 20};
const RgbColor kBlue{20, 20, 220};

// A 60 x 40 page with the given frames (w x h at x, y), each under a full mask.
struct FrameSpec {
    int x, y, w, h;
};
void WriteTemplate(const std::filesystem::path& file, const std::vector<FrameSpec>& frames,
                   RgbColor frameColor = kRed) {
    LayeredDocument document;
    // Layer 0 is the white 60 x 40 page; each frame is added above it as a coloured layer followed
    // by a hidden white mask of the same rectangle.
    document.Layers(0).Image.Allocate(60, 40, PixelFormat::pf24RGB);
    document.Layers(0).Image.Fill({255, 255, 255});
    for (const FrameSpec& f : frames) {
        AddLayer(document, f.x, f.y, f.w, f.h, PixelFormat::pf24RGB, frameColor);
        Layer& mask = AddLayer(document, f.x, f.y, f.w, f.h, PixelFormat::pf8g, {255, 255, 255});
        mask.IsMask = true;
        mask.Visible = false;
    }
    // The page size must be set in the document parameters as well as in layer 0 before saving.
    document.Params().Width = 60;
    document.Params().Height = 40;
    SaveToFilePSD(document, file);
}

// Three 12 x 8 frames wider than tall and two 8 x 12 taller than wide, so the template's previews
// go to the "3_2" folder.
const std::vector<FrameSpec> kThreeTwo{{0, 0, 12, 8}, {15, 0, 12, 8}, {30, 0, 12, 8}, {0, 15, 8, 12}, {15, 15, 8, 12}};

class PrepareBatch : public ::testing::Test {
protected:
    void SetUp() override {
        // Landscape gets two green 30 x 20 photos and Portrait one blue 20 x 30 photo, so a filled
        // frame's colour shows which list it drew from.
        for (const char* sub : {"Photos/Landscape", "Photos/Portrait", "src"}) {
            std::filesystem::create_directories(dir_ / sub);
        }
        WritePhoto(dir_ / "Photos/Landscape/l1.jpg", 30, 20, kGreen);
        WritePhoto(dir_ / "Photos/Landscape/l2.jpg", 30, 20, kGreen);
        WritePhoto(dir_ / "Photos/Portrait/p1.jpg", 20, 30, kBlue);
    }

    static void WritePhoto(const std::filesystem::path& file, int w, int h, RgbColor color) {
        LayerImage image(w, h, PixelFormat::pf24RGB);
        image.Fill(color);
        WriteFileReplacing(file, EncodeJpeg(image, {}));
    }

    BatchTally Run(const std::vector<std::string>& names, std::filesystem::path folder = {}, int jobs = 1,
                   const StopFlag* stop = nullptr) {
        // An empty folder argument means the fixture's own src folder.
        if (folder.empty()) folder = dir_ / "src";
        // The temp root holds the Photos folders and receives Output; jobs and stop are set on the
        // inputs after ForFolder builds them.
        auto inputs = PrepareInputs::ForFolder(dir_.Path(), folder, names, 7);
        inputs.jobs = jobs;
        inputs.stop = stop;
        return PrepareTemplates(document_, inputs, hooks_);
    }

    std::vector<std::string> Messages() const {
        std::vector<std::string> messages;
        for (const auto& e : hooks_.events) {
            // rfind with position 0 is a prefix test, and substr(8) drops the "message:" tag.
            if (e.rfind("message:", 0) == 0) messages.push_back(e.substr(8));
        }
        return messages;
    }

    std::string Output() const { return (dir_ / "Output").string(); }

    std::filesystem::path Preview(const std::string& counts, const std::string& name) const {
        return dir_ / "Output" / counts / name;
    }

    test::TempDir dir_;
    LayeredDocument document_;
    RecordingHooks hooks_;
};

TEST_F(PrepareBatch, VanishedSecondFileIsReportedAndTheOthersGoOn) {
    for (const char* name : {"a.psd", "b.psd", "c.psd"}) WriteTemplate(dir_ / "src" / name, {});
    const auto names = ListTemplateFiles(dir_ / "src");
    // The names are listed while b.psd still exists, so the batch counts three files and meets the
    // missing one during the run.
    std::filesystem::remove(dir_ / "src/b.psd");
    const BatchTally tally = Run(names);
    EXPECT_EQ(tally.end, BatchEnd::Completed);
    EXPECT_EQ(tally.done, 2u);
    EXPECT_EQ(tally.failed, 1u);
    const std::string summary = "Prepared 2 of 3 templates; 1 failed. Previews in " + Output();
    // Full sequence: busy cursor, a status line per file, view updates suspended after the first
    // status and resumed after the last, the summary shown as a message and then as the status,
    // the destination list reread, and the cursor released.
    const std::vector<std::string> want{
        "busy",
        "status:Processing File: 1 of 3",
        "suspend",
        "status:Processing File: 2 of 3",
        "message:Cannot locate source file or desitnation directory",
        "status:Processing File: 3 of 3",
        "resume",
        "message:Completed processing all files\r" + summary,
        "status:" + summary,
        "reread",
        "idle"};
    EXPECT_EQ(hooks_.events, want);
    // Templates without frames count as 0 landscape and 0 portrait, so their previews go to "0_0".
    EXPECT_TRUE(std::filesystem::exists(Preview("0_0", "a.jpg")));
    EXPECT_FALSE(std::filesystem::exists(Preview("0_0", "b.jpg")));
    EXPECT_TRUE(std::filesystem::exists(Preview("0_0", "c.jpg")));
    EXPECT_GT(hooks_.pumps, 0);
}

TEST_F(PrepareBatch, CountFoldersMarkersAndRerun) {
    WriteTemplate(dir_ / "src/frames.psd", kThreeTwo);
    WriteTemplate(dir_ / "src/plain.psd", {});
    // The second pass runs on templates that the first pass has written back with markers, into
    // count folders that already exist.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        EXPECT_TRUE(Run({"frames.psd", "plain.psd"}).Clean());
        std::vector<std::string> folders;
        for (const auto& entry : std::filesystem::directory_iterator(dir_ / "Output")) {
            folders.push_back(entry.path().filename().string());
        }
        std::sort(folders.begin(), folders.end());
        // Sorted because directory_iterator gives no defined order.
        EXPECT_EQ(folders, (std::vector<std::string>{"0_0", "3_2"}));
        const LayerImage preview = LoadPicture(Preview("3_2", "frames.jpg"));
        EXPECT_EQ(preview.Width(), 60);
        EXPECT_EQ(preview.Height(), 40);
        EXPECT_TRUE(std::filesystem::exists(Preview("0_0", "plain.jpg")));
    }
    // The template was written back with its markers.
    LayeredDocument reread;
    reread.Layers(0).Image.Allocate(1, 1, PixelFormat::pf24RGB);
    // Layers are loaded one by one so each frame's opacity can be read back.
    reread.Params().PSD_LoadLayers = true;
    ASSERT_TRUE(LoadFromFilePSD(reread, dir_ / "src/frames.psd"));
    std::vector<int> percents;
    // Frame layers sit at odd indexes because each is followed by its mask.
    for (int i = 1; i < reread.LayersCount(); i += 2) percents.push_back(OpacityPercent(reread.Layers(i)));
    // Wide frames are tagged 99 percent and tall frames 98 percent, in stack order.
    EXPECT_EQ(percents, (std::vector<int>{99, 99, 99, 98, 98}));
}

TEST_F(PrepareBatch, SameNameReplacesTheEarlierPreview) {
    std::filesystem::create_directories(dir_ / "Output/0_0");
    // A stale three-byte file already sits where the preview goes; it must be replaced by a real
    // 60-wide JPEG.
    WriteAll(Preview("0_0", "a.jpg"), {'o', 'l', 'd'});
    WriteTemplate(dir_ / "src/a.psd", {});
    EXPECT_TRUE(Run({"a.psd"}).Clean());
    const LayerImage preview = LoadPicture(Preview("0_0", "a.jpg"));
    EXPECT_EQ(preview.Width(), 60);
}

TEST_F(PrepareBatch, MissingLandscapeFolderEndsBeforeAnyTemplate) {
    WriteTemplate(dir_ / "src/a.psd", kThreeTwo);
    const Bytes before = ReadAll(dir_ / "src/a.psd");
    std::filesystem::remove_all(dir_ / "Photos/Landscape");
    EXPECT_EQ(Run({"a.psd"}).end, BatchEnd::EndedEarly);
    // Only three events: the cursor is set and released, then one message naming the missing
    // Landscape folder; no status line, no template opened.
    ASSERT_EQ(hooks_.events.size(), 3u);
    EXPECT_EQ(hooks_.events[0], "busy");
    EXPECT_EQ(hooks_.events[1], "idle");  // released before the report
    EXPECT_NE(hooks_.events[2].find("Landscape"), std::string::npos) << hooks_.events[2];
    // The template is not touched and no Output folder is created when the photo folders fail the
    // check.
    EXPECT_EQ(ReadAll(dir_ / "src/a.psd"), before);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Output"));
}

// A photo that cannot be decoded is reported once, by name and reason, at the
// first template that draws it; the frames draw again and the batch goes on.
TEST_F(PrepareBatch, DamagedPhotoIsReportedOnceAndTheBatchGoesOn) {
    for (int jobs : {1, 3}) {
        SCOPED_TRACE("jobs " + std::to_string(jobs));
        // Events are cleared and the templates rewritten each pass so the second pass starts from
        // unmarked templates.
        hooks_.events.clear();
        for (const char* name : {"a.psd", "b.psd", "c.psd"}) WriteTemplate(dir_ / "src" / name, kThreeTwo);
        WriteAll(dir_ / "Photos/Landscape/broken.jpg", {'n', 'o', 't', 'j', 'p', 'g'});
        // The landscape list becomes l1.jpg plus the undecodable broken.jpg, so landscape frames
        // draw the broken file and must draw again.
        std::filesystem::remove(dir_ / "Photos/Landscape/l2.jpg");
        const BatchTally tally = Run({"a.psd", "b.psd", "c.psd"}, {}, jobs);
        EXPECT_EQ(tally.end, BatchEnd::Completed);
        EXPECT_EQ(tally.done, 3u);
        // Three templates with three landscape frames each may draw broken.jpg, yet it counts as
        // one report for the batch, with one or three jobs.
        EXPECT_EQ(tally.reports, 1u);
        EXPECT_FALSE(tally.Clean());
        const auto messages = Messages();
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0].rfind("Cannot read sample photo:\r" + (dir_ / "Photos/Landscape/broken.jpg").string() +
                                        "\r",
                                    0),
                  0u)
            << messages[0];
        // The reason, after the last '\r', must not repeat the file name already given on the line
        // above.
        EXPECT_EQ(messages[0].find("broken.jpg", messages[0].rfind('\r')), std::string::npos)
            << "the reason names the file again: " << messages[0];
        EXPECT_EQ(messages[1], "Completed processing all files\rPrepared 3 of 3 templates; 0 failed; 1 picture "
                               "could not be read. Previews in " +
                                   Output());
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) EXPECT_TRUE(std::filesystem::exists(Preview("3_2", name)));
    }
}

TEST_F(PrepareBatch, EmptyPortraitFolderKeepsTemplatePixels) {
    std::filesystem::remove(dir_ / "Photos/Portrait/p1.jpg");
    // A 20 x 12 landscape frame at the left and a 12 x 20 portrait frame at x 30; the portrait
    // list is now empty.
    WriteTemplate(dir_ / "src/a.psd", {{0, 0, 20, 12}, {30, 0, 12, 20}});
    EXPECT_TRUE(Run({"a.psd"}).Clean());
    const LayerImage preview = LoadPicture(Preview("1_1", "a.jpg"));
    auto pixel = [&](int x, int y) {
        // Each pixel's bytes are blue, green, red, so the colour is rebuilt from p[2], p[1], p[0];
        // (5, 5) lies in the landscape frame and (36, 10) in the portrait one.
        const std::uint8_t* p = preview.Row(y) + 3 * x;
        return RgbColor{p[2], p[1], p[0]};
    };
    const RgbColor landscape = pixel(5, 5);
    const RgbColor portrait = pixel(36, 10);
    EXPECT_LT(landscape.red, 80);
    EXPECT_GT(landscape.green, 150);  // the green sample photo
    EXPECT_GT(portrait.red, 180);
    EXPECT_LT(portrait.green, 80);  // the template's own red frame
}

// Frames let go of their pixels before the photos are decoded; a frame whose
// every photo is damaged gets its own back from the template, with one page
// at a time (on every core) and with pages in parallel.
TEST_F(PrepareBatch, FrameWithOnlyDamagedPhotosKeepsTemplatePixels) {
    std::filesystem::remove(dir_ / "Photos/Landscape/l1.jpg");
    // The landscape list is left with one damaged photo only, while the portrait list still has
    // its blue photo.
    WriteAll(dir_ / "Photos/Landscape/l2.jpg", {'n', 'o', 't', 'j', 'p', 'g'});
    for (int jobs : {1, 2}) {
        SCOPED_TRACE("jobs " + std::to_string(jobs));
        WriteTemplate(dir_ / "src/a.psd", {{0, 0, 20, 12}, {30, 0, 12, 20}});
        const BatchTally tally = Run({"a.psd"}, {}, jobs);
        EXPECT_EQ(tally.done, 1u);
        EXPECT_EQ(tally.end, BatchEnd::Completed);
        const LayerImage preview = LoadPicture(Preview("1_1", "a.jpg"));
        auto pixel = [&](int x, int y) {
            const std::uint8_t* p = preview.Row(y) + 3 * x;
            return RgbColor{p[2], p[1], p[0]};
        };
        // The landscape frame, whose only photo failed to decode, shows the red it had in the
        // template even though its pixels were released before decoding.
        EXPECT_GT(pixel(5, 5).red, 180);  // the template's own red frame
        EXPECT_LT(pixel(5, 5).green, 80);
        EXPECT_LT(pixel(36, 10).red, 80);  // the blue sample photo
        EXPECT_GT(pixel(36, 10).blue, 150);
    }
}

// A CMYK page of 8 x 6: an opaque base of light cyan, and half over it a
// layer of heavy black ink at half transparency. Blending the stored CMYK
// bytes and converting once gives another colour than converting each layer
// first.
test::Bytes CmykTemplate() {
    auto cmykLayer = [](int w, int h, std::vector<std::uint8_t> ink, int alpha, const char* name) {
        test::TestLayer layer;
        layer.bottom = h;
        layer.right = w;
        layer.name = name;
        // Channel id -1 carries the layer's transparency, set to alpha everywhere; ids 0 to 3
        // carry the four ink planes from `ink`.
        layer.channels.push_back({-1, test::RawPlane(test::Rows(w, h, static_cast<std::uint8_t>(alpha)))});
        for (std::int16_t id = 0; id < 4; ++id) {
            layer.channels.push_back({id, test::RawPlane(test::Rows(w, h, ink[static_cast<std::size_t>(id)]))});
        }
        return layer;
    };
    test::TestPsd psd;
    psd.columns = 8;
    psd.rows = 6;
    psd.channels = 4;
    // Mode 4 is the PSD CMYK colour mode, with four channels per pixel.
    psd.mode = 4;
    // The base covers all 8 x 6 fully opaque; the ink layer covers the left 4 columns at alpha
    // 128.
    psd.layers = {cmykLayer(8, 6, {180, 255, 255, 255}, 255, "base"), cmykLayer(4, 6, {255, 200, 255, 40}, 128, "ink")};
    psd.merged = test::RawComposite(std::vector<std::vector<test::Bytes>>(4, test::Rows(8, 6, 77)));
    return test::BuildPsd(psd);
}

std::vector<std::uint8_t> FileBytes(const std::filesystem::path& file) { return ReadFileBytes(file, 1 << 20); }

// The preview of a template without frames, made the way flatten makes its JPEG.
std::vector<std::uint8_t> FlattenedJpeg(const std::filesystem::path& file, bool native,
                                        const std::filesystem::path& out) {
    LayeredDocument document;
    // Loads the layers, merges them onto the preparation background and saves the preview JPEG;
    // native chooses whether pixels stay in the file's own channels.
    document.Background = kPreparationBackground;
    document.Params().PSD_LoadLayers = true;
    document.Params().IsNativePixelFormat = native;
    EXPECT_TRUE(LoadFromFilePSD(document, file));
    LayersMergeAll(document);
    SavePreviewJpeg(document, out);
    return FileBytes(out);
}

TEST_F(PrepareBatch, CmykTemplateIsPreviewedInItsOwnChannelsLikeFlatten) {
    const test::Bytes bytes = CmykTemplate();
    WriteFileReplacing(dir_ / "src/cmyk.psd", bytes);
    EXPECT_TRUE(Run({"cmyk.psd"}).Clean());
    // With no frames there is nothing to tag, so the template's bytes must come back unchanged.
    EXPECT_EQ(FileBytes(dir_ / "src/cmyk.psd"), bytes);  // no frames: nothing to tag
    const std::vector<std::uint8_t> preview = FileBytes(Preview("0_0", "cmyk.jpg"));
    // The batch preview must match the flatten made in native CMYK byte for byte and differ from
    // the one converted per layer, which shows the blend happened on the stored CMYK values.
    EXPECT_EQ(preview, FlattenedJpeg(dir_ / "src/cmyk.psd", true, dir_ / "native.jpg"));
    EXPECT_NE(preview, FlattenedJpeg(dir_ / "src/cmyk.psd", false, dir_ / "converted.jpg"));
}

// Refused, fake and truncated templates are each reported with their path and
// reason, never written, and the batch goes on with the rest.
TEST_F(PrepareBatch, UnreadableTemplatesAreReportedAndNeverWritten) {
    WriteTemplate(dir_ / "src/good.psd", kThreeTwo);
    const Bytes good = ReadAll(dir_ / "src/good.psd");
    struct Case {
        std::string name;
        Bytes bytes;
        std::string reason;  // the start of it
    };
    const Case cases[] = {
        // A header with 32 bits per channel: the reader refuses it without an error.
        {"refused.psd",
         {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 10, 0, 0, 0, 10, 0, 32, 0, 3,
          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         "not a PSD or PSB file"},
        {"fake.psd", {'h', 'e', 'l', 'l', 'o', '\n'}, "not a PSD or PSB file"},
        {"truncated.psd", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)),
         "file is truncated"},
    };
    std::vector<std::string> names;
    for (const Case& c : cases) {
        // Each damaged file is written before the run so its bytes can be compared after it.
        WriteAll(dir_ / "src" / c.name, c.bytes);
        names.push_back(c.name);
    }
    // The good template comes last; its preview proves the batch went on after three failures.
    names.push_back("good.psd");
    const BatchTally tally = Run(names);
    EXPECT_EQ(tally.end, BatchEnd::Completed);
    EXPECT_EQ(tally.done, 1u);
    EXPECT_EQ(tally.failed, 3u);
    const auto messages = Messages();
    ASSERT_EQ(messages.size(), 4u);
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        const std::string lead = "Cannot read template file:\r" + (dir_ / "src" / c.name).string() + "\r";
        // Only the start of the reason is fixed; on a mismatch the text after the path is printed.
        EXPECT_EQ(messages[k].rfind(lead + c.reason, 0), 0u) << messages[k].substr(lead.size());
        EXPECT_EQ(ReadAll(dir_ / "src" / c.name), c.bytes);
        // A failed template leaves no preview in the count folder the good one uses.
        EXPECT_FALSE(std::filesystem::exists(Preview("3_2", std::filesystem::path(c.name).stem().string() + ".jpg")));
    }
    // One of four prepared with three failed; the summary adds nothing about pictures because no
    // photo failed.
    EXPECT_EQ(messages[3], "Completed processing all files\rPrepared 1 of 4 templates; 3 failed. Previews in " + Output());
    EXPECT_TRUE(std::filesystem::exists(Preview("3_2", "good.jpg")));
}

TEST_F(PrepareBatch, CountFolderFailureThenSaveFailureMessages) {
    // A plain file where Output belongs makes creating the count folder fail, and saving the
    // preview then fails as well.
    WriteAll(dir_ / "Output", {'x'});  // a file where the output folder belongs
    WriteTemplate(dir_ / "src/a.psd", {});
    const BatchTally tally = Run({"a.psd"});
    EXPECT_EQ(tally.end, BatchEnd::Completed);
    EXPECT_EQ(tally.failed, 1u);
    const auto messages = Messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].rfind("Error while creating Directory.\r", 0), 0u) << messages[0];
    // Something must follow the lead, so the creation message carries a reason.
    EXPECT_GT(messages[0].size(), std::string("Error while creating Directory.\r").size());
    // The save failure names the preview that could not be written, not some other folder.
    const std::string saveFailed =
        "Erro while trying to save to Destination Folder\r" + (dir_ / "Output" / "0_0" / "a.jpg").string() + "\r";
    EXPECT_EQ(messages[1].rfind(saveFailed, 0), 0u) << messages[1];
    // With one template the summary says "template", not "templates".
    EXPECT_EQ(messages[2], "Completed processing all files\rPrepared 0 of 1 template; 1 failed. Previews in " + Output());
}

TEST_F(PrepareBatch, NothingToProcess) {
    // An empty list ends early with only the cursor, one message and the reread; there is no
    // status line and views are not suspended.
    EXPECT_EQ(Run({}).end, BatchEnd::EndedEarly);
    EXPECT_EQ(hooks_.events, (std::vector<std::string>{"busy", "message:There are no Files to Process", "reread", "idle"}));
}

// Hooks that ask for a stop when the status line reaches one template, as a
// Stop button pressed then would.
class StoppingHooks : public RecordingHooks {
public:
    // Holds a reference to a flag owned by the test, so the flag must outlive these hooks.
    StoppingHooks(StopFlag& stop, std::string at) : stop_(stop), at_(std::move(at)) {}
    void SetStatus(std::string_view text) override {
        RecordingHooks::SetStatus(text);
        // The status for a template is shown before that template is processed, so with one job
        // the template named in `at_` still finishes.
        if (text == at_) stop_ = true;
    }

private:
    StopFlag& stop_;
    std::string at_;
};

// A stop finishes the template in hand and ends the batch with where it
// stopped and the summary; no template is started after it. With several
// jobs the ones already started finish too.
TEST_F(PrepareBatch, StopFinishesTheCurrentTemplateAndStartsNoOther) {
    std::vector<std::string> names;
    for (int k = 0; k < 6; ++k) names.push_back("t" + std::to_string(k) + ".psd");
    for (int jobs : {1, 2}) {
        SCOPED_TRACE("jobs " + std::to_string(jobs));
        // Output is cleared each pass so the preview checks below see only this pass's work.
        std::filesystem::remove_all(dir_ / "Output");
        std::map<std::string, Bytes> before;
        for (const auto& name : names) {
            WriteTemplate(dir_ / "src" / name, kThreeTwo);
            before[name] = ReadAll(dir_ / "src" / name);
        }
        StopFlag stop{false};
        StoppingHooks hooks(stop, "Processing File: 2 of 6");
        auto inputs = PrepareInputs::ForFolder(dir_.Path(), dir_ / "src", names, 7);
        inputs.jobs = jobs;
        inputs.stop = &stop;
        const BatchTally tally = PrepareTemplates(document_, inputs, hooks);
        EXPECT_EQ(tally.failed, 0u) << ::testing::PrintToString(hooks.events);
        // jobs 1 stops right after template 2. With more, the stop is pressed
        // when template 2's messages are shown, in list order, and the other
        // workers may have gone further by then (RunBatchItems' own tests
        // hold that nothing starts after the flag is seen); what was done is
        // still a prefix of the list and the rest is untouched.
        if (jobs == 1) {
            EXPECT_EQ(tally.done, 2u);
        } else {
            EXPECT_GE(tally.done, 2u);
        }
        // With two jobs all six templates may have started before the stop is seen; then there is
        // no Stopped ending to check.
        if (tally.done == names.size()) continue;  // every template had started before the stop
        EXPECT_EQ(tally.end, BatchEnd::Stopped);
        for (std::size_t k = 0; k < names.size(); ++k) {
            SCOPED_TRACE(names[k]);
            // The finished templates form a prefix of the list: the first tally.done have
            // previews, and the rest keep their original bytes.
            const bool processed = k < tally.done;
            EXPECT_EQ(std::filesystem::exists(Preview("3_2", "t" + std::to_string(k) + ".jpg")), processed);
            if (!processed) {
                EXPECT_EQ(ReadAll(dir_ / "src" / names[k]), before[names[k]]);
            }
        }
        const std::string ended = "Stopped after template " + std::to_string(tally.done) + " of 6.";
        const std::string summary = "Prepared " + std::to_string(tally.done) + " of 6 templates; 0 failed; " +
                                    std::to_string(6 - tally.done) + " not processed. Previews in " + Output();
        // The last events are the message joining where it stopped and the summary with '\r', then
        // the same as status joined by a space, one unchecked event, and finally the cursor
        // release.
        const auto n = hooks.events.size();
        ASSERT_GE(n, 4u);
        EXPECT_EQ(hooks.events[n - 4], "message:" + ended + "\r" + summary);
        EXPECT_EQ(hooks.events[n - 3], "status:" + ended + " " + summary);
        EXPECT_EQ(hooks.events[n - 1], "idle");
    }
}

}  // namespace
}  // namespace pfg
