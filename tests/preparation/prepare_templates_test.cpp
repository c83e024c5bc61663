#include "preparation/prepare_templates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>

#include "imaging/file_bytes.h"
#include "imaging/jpeg_codec.h"
#include "imaging/picture_loader.h"
#include "preparation/folder_listing.h"
#include "preparation/opacity_markers.h"
#include "psd/psd_loader.h"
#include "psd/psd_saver.h"
#include "support/temp_dir.h"

namespace pfg {
namespace {

// Records what the batch shows, in order; pumps are only counted.
class RecordingHooks : public PrepareHooks {
public:
    std::vector<std::string> events;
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

Bytes ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::filesystem::path& file, const Bytes& bytes) {
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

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
    document.Layers(0).Image.Allocate(60, 40, PixelFormat::pf24RGB);
    document.Layers(0).Image.Fill({255, 255, 255});
    for (const FrameSpec& f : frames) {
        AddLayer(document, f.x, f.y, f.w, f.h, PixelFormat::pf24RGB, frameColor);
        Layer& mask = AddLayer(document, f.x, f.y, f.w, f.h, PixelFormat::pf8g, {255, 255, 255});
        mask.IsMask = true;
        mask.Visible = false;
    }
    document.Params().Width = 60;
    document.Params().Height = 40;
    SaveToFilePSD(document, file);
}

const std::vector<FrameSpec> kThreeTwo{{0, 0, 12, 8}, {15, 0, 12, 8}, {30, 0, 12, 8}, {0, 15, 8, 12}, {15, 15, 8, 12}};

class PrepareBatch : public ::testing::Test {
protected:
    void SetUp() override {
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

    PrepareOutcome Run(const std::vector<std::string>& names, std::filesystem::path folder = {}) {
        if (folder.empty()) folder = dir_ / "src";
        auto inputs = PrepareInputs::ForFolder(dir_.Path(), folder, names, 7);
        return PrepareTemplates(document_, inputs, hooks_);
    }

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
    std::filesystem::remove(dir_ / "src/b.psd");
    EXPECT_EQ(Run(names), PrepareOutcome::Completed);
    const std::vector<std::string> want{
        "busy",
        "status:Processing File: 1 of 3",
        "suspend",
        "status:Processing File: 2 of 3",
        "message:Cannot locate source file or desitnation directory",
        "status:Processing File: 3 of 3",
        "resume",
        "message:Completed processing all files",
        "status:",
        "reread",
        "idle"};
    EXPECT_EQ(hooks_.events, want);
    EXPECT_TRUE(std::filesystem::exists(Preview("0_0", "a.jpg")));
    EXPECT_FALSE(std::filesystem::exists(Preview("0_0", "b.jpg")));
    EXPECT_TRUE(std::filesystem::exists(Preview("0_0", "c.jpg")));
    EXPECT_GT(hooks_.pumps, 0);
}

TEST_F(PrepareBatch, CountFoldersMarkersAndRerun) {
    WriteTemplate(dir_ / "src/frames.psd", kThreeTwo);
    WriteTemplate(dir_ / "src/plain.psd", {});
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        EXPECT_EQ(Run({"frames.psd", "plain.psd"}), PrepareOutcome::Completed);
        std::vector<std::string> folders;
        for (const auto& entry : std::filesystem::directory_iterator(dir_ / "Output")) {
            folders.push_back(entry.path().filename().string());
        }
        std::sort(folders.begin(), folders.end());
        EXPECT_EQ(folders, (std::vector<std::string>{"0_0", "3_2"}));
        const LayerImage preview = LoadPicture(Preview("3_2", "frames.jpg"));
        EXPECT_EQ(preview.Width(), 60);
        EXPECT_EQ(preview.Height(), 40);
        EXPECT_TRUE(std::filesystem::exists(Preview("0_0", "plain.jpg")));
    }
    // The template was written back with its markers.
    LayeredDocument reread;
    reread.Layers(0).Image.Allocate(1, 1, PixelFormat::pf24RGB);
    reread.Params().PSD_LoadLayers = true;
    ASSERT_TRUE(LoadFromFilePSD(reread, dir_ / "src/frames.psd"));
    std::vector<int> percents;
    for (int i = 1; i < reread.LayersCount(); i += 2) percents.push_back(OpacityPercent(reread.Layers(i)));
    EXPECT_EQ(percents, (std::vector<int>{99, 99, 99, 98, 98}));
}

TEST_F(PrepareBatch, SameNameReplacesTheEarlierPreview) {
    std::filesystem::create_directories(dir_ / "Output/0_0");
    WriteAll(Preview("0_0", "a.jpg"), {'o', 'l', 'd'});
    WriteTemplate(dir_ / "src/a.psd", {});
    EXPECT_EQ(Run({"a.psd"}), PrepareOutcome::Completed);
    const LayerImage preview = LoadPicture(Preview("0_0", "a.jpg"));
    EXPECT_EQ(preview.Width(), 60);
}

TEST_F(PrepareBatch, MissingLandscapeFolderEndsBeforeAnyTemplate) {
    WriteTemplate(dir_ / "src/a.psd", kThreeTwo);
    const Bytes before = ReadAll(dir_ / "src/a.psd");
    std::filesystem::remove_all(dir_ / "Photos/Landscape");
    EXPECT_EQ(Run({"a.psd"}), PrepareOutcome::EndedByError);
    ASSERT_EQ(hooks_.events.size(), 3u);
    EXPECT_EQ(hooks_.events[0], "busy");
    EXPECT_EQ(hooks_.events[1], "idle");  // released before the report
    EXPECT_NE(hooks_.events[2].find("Landscape"), std::string::npos) << hooks_.events[2];
    EXPECT_EQ(ReadAll(dir_ / "src/a.psd"), before);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Output"));
}

TEST_F(PrepareBatch, ErrorInsideTheLoopReleasesTheView) {
    WriteTemplate(dir_ / "src/a.psd", kThreeTwo);
    std::filesystem::remove(dir_ / "Photos/Landscape/l1.jpg");
    std::filesystem::remove(dir_ / "Photos/Landscape/l2.jpg");
    WriteAll(dir_ / "Photos/Landscape/broken.jpg", {'n', 'o', 't', 'j', 'p', 'g'});
    EXPECT_EQ(Run({"a.psd"}), PrepareOutcome::EndedByError);
    ASSERT_GE(hooks_.events.size(), 4u);
    const auto n = hooks_.events.size();
    EXPECT_EQ(hooks_.events[n - 3], "resume");
    EXPECT_EQ(hooks_.events[n - 2], "idle");
    EXPECT_NE(hooks_.events[n - 1].find("broken.jpg"), std::string::npos) << hooks_.events[n - 1];
}

TEST_F(PrepareBatch, EmptyPortraitFolderKeepsTemplatePixels) {
    std::filesystem::remove(dir_ / "Photos/Portrait/p1.jpg");
    WriteTemplate(dir_ / "src/a.psd", {{0, 0, 20, 12}, {30, 0, 12, 20}});
    EXPECT_EQ(Run({"a.psd"}), PrepareOutcome::Completed);
    const LayerImage preview = LoadPicture(Preview("1_1", "a.jpg"));
    auto pixel = [&](int x, int y) {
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

TEST_F(PrepareBatch, UnreadableTemplateIsReportedAndNeverWritten) {
    // A header with 32 bits per channel: the reader refuses it without an error.
    const Bytes refused{'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 10, 0, 0, 0, 10, 0, 32, 0, 3,
                        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    WriteAll(dir_ / "src/bad.psd", refused);
    WriteTemplate(dir_ / "src/good.psd", {});
    EXPECT_EQ(Run({"bad.psd", "good.psd"}), PrepareOutcome::Completed);
    EXPECT_EQ(ReadAll(dir_ / "src/bad.psd"), refused);
    const std::string want = "message:Cannot read template file:\r" + (dir_ / "src/bad.psd").string();
    EXPECT_NE(std::find(hooks_.events.begin(), hooks_.events.end(), want), hooks_.events.end());
    EXPECT_FALSE(std::filesystem::exists(Preview("0_0", "bad.jpg")));
    EXPECT_TRUE(std::filesystem::exists(Preview("0_0", "good.jpg")));
}

TEST_F(PrepareBatch, CountFolderFailureThenSaveFailureMessages) {
    WriteAll(dir_ / "Output", {'x'});  // a file where the output folder belongs
    WriteTemplate(dir_ / "src/a.psd", {});
    EXPECT_EQ(Run({"a.psd"}), PrepareOutcome::Completed);
    std::vector<std::string> messages;
    for (const auto& e : hooks_.events) {
        if (e.rfind("message:", 0) == 0) messages.push_back(e.substr(8));
    }
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].rfind("Error while creating Directory.\r", 0), 0u) << messages[0];
    EXPECT_GT(messages[0].size(), std::string("Error while creating Directory.\r").size());
    // The save failure names the preview that could not be written, not some other folder.
    const std::string saveFailed =
        "Erro while trying to save to Destination Folder\r" + (dir_ / "Output" / "0_0" / "a.jpg").string() + "\r";
    EXPECT_EQ(messages[1].rfind(saveFailed, 0), 0u) << messages[1];
    EXPECT_EQ(messages[2], "Completed processing all files");
}

TEST_F(PrepareBatch, NothingToProcess) {
    EXPECT_EQ(Run({}), PrepareOutcome::NothingToProcess);
    EXPECT_EQ(hooks_.events, (std::vector<std::string>{"busy", "message:There are no Files to Process", "reread", "idle"}));
}

}  // namespace
}  // namespace pfg
