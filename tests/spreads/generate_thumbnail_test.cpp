/*
 * Drives GenerateThumbnail on real temporary files: two saved templates, a solid background JPEG
 * and one solid photo per orientation folder under the install folder. The written thumbnail is
 * loaded back and sampled. Each test checks the thumbnail's size against layer 0 of the left
 * template and the colours at chosen points. It also checks that problems reach the hooks'
 * messages or the damage log and never escape as exceptions. The last test runs the whole batch to
 * show that a failed description file does not stop the thumbnail.
 */
#include "spreads/generate_thumbnail.h"

#include <gtest/gtest.h>

#include <fstream>

#include "imaging/picture_loader.h"
#include "spreads/process_templates.h"
#include "spreads/recording_spread_hooks.h"
#include "spreads/spread_fixtures.h"
#include "support/temp_dir.h"

namespace pfg {
namespace {

namespace fs = std::filesystem;
using test::ColorNear;
using test::SolidLayer;

constexpr RgbColor kWhite{255, 255, 255};
constexpr RgbColor kRed{220, 30, 30};
constexpr RgbColor kGreen{30, 200, 30};
constexpr RgbColor kBlue{30, 30, 220};
constexpr RgbColor kSea{60, 120, 180};
constexpr RgbColor kGray{128, 128, 128};
// Passed to SolidLayer for a frame layer. In these tests the frame built with this value receives
// the landscape (green) photo.
constexpr double kLandscapeFrame = 0.99;
// Frame layers built with this value receive the portrait (blue) photo.
constexpr double kPortraitFrame = 0.98;

class ThumbnailTest : public ::testing::Test {
protected:
    // Photos and backgrounds live under this folder, which the thumbnail step is given as its
    // install folder.
    fs::path Install() const { return dir_ / "install"; }

    // Landscape photos green, portrait photos blue, one of each.
    void AddPhotos(int landscapeW, int landscapeH, int portraitW, int portraitH) {
        test::WriteSolidJpeg(Install() / "Photos" / "Landscape" / "l.jpg", landscapeW, landscapeH, kGreen);
        test::WriteSolidJpeg(Install() / "Photos" / "Portrait" / "p.jpg", portraitW, portraitH, kBlue);
    }

    // Writes both templates and a solid sea-coloured background of the given size, then makes the
    // output folder so the thumbnail can be written. The default background is 64x48.
    ThumbnailPaths Paths(const std::vector<Layer>& left, const std::vector<Layer>& right, int backgroundW = 64,
                         int backgroundH = 48) {
        ThumbnailPaths paths{dir_ / "left.psd", dir_ / "right.psd", Install() / "Background" / "sea.jpg",
                             dir_ / "out" / "1_1.jpg"};
        test::SaveTemplate(paths.leftTemplate, left);
        test::SaveTemplate(paths.rightTemplate, right);
        test::WriteSolidJpeg(paths.background, backgroundW, backgroundH, kSea);
        fs::create_directories(paths.thumbnail.parent_path());
        return paths;
    }

    // A fixed seed of 7 makes every run draw the same. The call must return true, meaning the
    // templates were read, before the written JPEG is loaded.
    LayerImage Generate(const ThumbnailPaths& paths) {
        RandomSource random(7);
        EXPECT_TRUE(GenerateThumbnail(hooks_, Install(), paths, random, damage_));
        return LoadPicture(paths.thumbnail);
    }

    test::TempDir dir_;
    test::RecordingSpreadHooks hooks_;
    // damage_ is built from this member, and members start in declaration order, so this
    // declaration has to stay above damage_.
    PictureDamage batchDamage_;
    DamageLog damage_{batchDamage_, {}};
};

TEST_F(ThumbnailTest, SpreadHasLayerZeroSizeWhateverTheBackground) {
    AddPhotos(300, 200, 100, 150);
    // One background is smaller than layer 0 (1200x800) and one is larger. Neither changes the
    // thumbnail's size.
    for (const auto& [w, h] : {std::pair{300, 200}, std::pair{2000, 900}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const auto paths =
            Paths({SolidLayer(0, 0, 1200, 800, kWhite), SolidLayer(100, 100, 300, 200, kRed, kLandscapeFrame)},
                  {test::TransparentLayer(1200, 800), SolidLayer(700, 100, 200, 300, kRed, kPortraitFrame)}, w, h);
        const LayerImage thumbnail = Generate(paths);
        EXPECT_TRUE(hooks_.messages.empty()) << hooks_.messages.front();
        EXPECT_EQ(thumbnail.Width(), 1200);
        EXPECT_EQ(thumbnail.Height(), 800);
        // Layer 0 now holds the background, stretched over all of it.
        EXPECT_TRUE(ColorNear(thumbnail, 5, 5, kSea));
        EXPECT_TRUE(ColorNear(thumbnail, 1190, 790, kSea));
    }
}

TEST_F(ThumbnailTest, PhotoBelowLayerZeroIsCut) {
    // A 150x150 photo fitted to a 150-wide frame at y 100 ends at 250, 50 below
    // layer 0: the thumbnail is still the spread page, layer 0.
    AddPhotos(150, 150, 20, 40);
    const auto paths = Paths({SolidLayer(0, 0, 300, 200, kWhite), SolidLayer(20, 100, 150, 100, kRed, kLandscapeFrame)},
                             {test::TransparentLayer(300, 200)});
    const LayerImage thumbnail = Generate(paths);
    EXPECT_TRUE(hooks_.messages.empty());
    EXPECT_EQ(thumbnail.Width(), 300);
    EXPECT_EQ(thumbnail.Height(), 200);
    // The point (90,190) lies inside the photo, which spans x 20..170 and y 100..200 once it is
    // cut at the page.
    EXPECT_TRUE(ColorNear(thumbnail, 90, 190, kGreen));  // the photo, unmasked, up to the page's edge
}

// Left frame at (10,10) 80x60, right frame at (150,20) 60x120, photos of the frames' own size.
std::vector<Layer> LeftTemplate() {
    return {SolidLayer(0, 0, 240, 160, kWhite), SolidLayer(10, 10, 80, 60, kRed, kLandscapeFrame)};
}
// The transparent full-size first layer lets layer 0 of the left template show through on the
// right half.
std::vector<Layer> RightTemplate() {
    return {test::TransparentLayer(240, 160), SolidLayer(150, 20, 60, 120, kRed, kPortraitFrame)};
}

TEST_F(ThumbnailTest, FramesOfBothTemplatesAreFilled) {
    AddPhotos(80, 60, 60, 120);
    // The second right template has no layer at the origin, so appending it
    // first adds a made-up transparent background, which must hide nothing.
    const std::vector<Layer> rights[] = {RightTemplate(), {RightTemplate()[1]}};
    for (const auto& right : rights) {
        SCOPED_TRACE(right.size());
        const LayerImage thumbnail = Generate(Paths(LeftTemplate(), right));
        EXPECT_TRUE(hooks_.messages.empty());
        EXPECT_EQ(thumbnail.Width(), 240);
        // The point (50,40) lies in the left frame, which spans x 10..90 and y 10..70.
        EXPECT_TRUE(ColorNear(thumbnail, 50, 40, kGreen));
        // The point (180,80) lies in the right frame, which spans x 150..210 and y 20..140.
        EXPECT_TRUE(ColorNear(thumbnail, 180, 80, kBlue));
        // The point (120,150) lies outside both frames and shows the background that now fills
        // layer 0.
        EXPECT_TRUE(ColorNear(thumbnail, 120, 150, kSea));
    }
}

TEST_F(ThumbnailTest, MissingPhotoFoldersStillGiveAThumbnail) {
    test::WriteSolidJpeg(Install() / "Photos" / "Landscape" / "l.jpg", 80, 60, kGreen);  // no Portrait folder
    const LayerImage thumbnail = Generate(Paths(LeftTemplate(), RightTemplate()));
    // The message names the missing folder after a CR. The landscape frame is left unfilled as
    // well, so one missing folder stops all photo placement.
    EXPECT_EQ(hooks_.messages, std::vector<std::string>{"Cannot place Photos as required FOLDERS do not Exist\r" +
                                                        (Install() / "Photos" / "Portrait").string()});
    // The frames keep the templates' own pixels over the background in layer 0.
    EXPECT_TRUE(ColorNear(thumbnail, 50, 40, kRed));
    EXPECT_TRUE(ColorNear(thumbnail, 180, 80, kRed));
    EXPECT_TRUE(ColorNear(thumbnail, 120, 150, kSea));
}

TEST_F(ThumbnailTest, LeftTopLayerKeepsItsTransparencyWhenTheRightIsAppended) {
    AddPhotos(10, 10, 10, 10);
    // A top layer transparent on its left half, opaque blue on its right half.
    Layer top = SolidLayer(0, 0, 100, 100, kBlue);
    AlphaChannel& alpha = top.Image.Alpha();
    // Makes columns 0..49 of every row fully transparent and leaves columns 50..99 opaque.
    for (int y = 0; y < 100; ++y) std::fill(alpha.Row(y), alpha.Row(y) + 50, std::uint8_t{0});
    alpha.SetFull(false);
    const LayerImage thumbnail =
        Generate(Paths({SolidLayer(0, 0, 240, 160, kWhite), top}, {test::TransparentLayer(240, 160)}));
    EXPECT_TRUE(hooks_.messages.empty());
    // Inside the transparent half, the background shows through. Inside the opaque half, the top
    // layer's blue stays on top.
    EXPECT_TRUE(ColorNear(thumbnail, 20, 50, kSea));
    EXPECT_TRUE(ColorNear(thumbnail, 80, 50, kBlue));
}

TEST_F(ThumbnailTest, ProblemsAreShownNeverThrown) {
    AddPhotos(10, 10, 10, 10);
    const ThumbnailPaths good = Paths(LeftTemplate(), RightTemplate());
    struct Case {
        std::string name;
        ThumbnailPaths paths;
        std::string message;  // empty: the template goes to the damage log instead
        bool exact;  // otherwise the message starts so and carries the error's text after it
    };
    ThumbnailPaths blankLeft = good;
    // A path of only blanks. The exact message below repeats the three paths as given, each after
    // a CR, with the blank one kept verbatim.
    blankLeft.leftTemplate = " \t";
    ThumbnailPaths blankThumbnail = good;
    // With an empty thumbnail path the message ends in a bare CR.
    blankThumbnail.thumbnail = "";
    ThumbnailPaths missingRight = good;
    missingRight.rightTemplate = dir_ / "missing.psd";
    ThumbnailPaths junkLeft = good;
    junkLeft.leftTemplate = dir_ / "junk.psd";
    // This file exists but holds no template, so reading it fails just as it would for a missing
    // file.
    std::ofstream(junkLeft.leftTemplate) << "not a template";
    ThumbnailPaths missingBackground = good;
    missingBackground.background = dir_ / "missing.jpg";
    ThumbnailPaths unwritable = good;
    // The parent folder does not exist, so the JPEG cannot be written.
    unwritable.thumbnail = dir_ / "no-such-folder" / "1_1.jpg";
    const Case cases[] = {
        {"blankLeft", blankLeft,
         "Cannot generate thumbnail for these files:\r \t\r" + good.rightTemplate.string() + "\r" +
             good.thumbnail.string(),
         true},
        {"blankThumbnail", blankThumbnail,
         "Cannot generate thumbnail for these files:\r" + good.leftTemplate.string() + "\r" +
             good.rightTemplate.string() + "\r",
         true},
        {"missingRight", missingRight, "", false},
        {"junkLeft", junkLeft, "", false},
        {"missingBackground", missingBackground, "Error while generating thumbnail\r", false},
        {"unwritableThumbnail", unwritable, "Error while generating thumbnail\r", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hooks_.messages.clear();
        // A fresh batch record for each case, so each case's single damage entry is counted on its
        // own.
        RandomSource random(1);
        PictureDamage batch;
        DamageLog damage{batch, {}};
        const bool templatesRead = GenerateThumbnail(hooks_, Install(), c.paths, random, damage);
        EXPECT_FALSE(fs::exists(good.thumbnail));
        if (c.message.empty()) {
            // Not even a one-page spread: the pair gets no files, the batch reports the template once.
            EXPECT_FALSE(templatesRead);
            EXPECT_TRUE(hooks_.messages.empty());
            // One entry only, whichever template failed, with a non-empty reason.
            ASSERT_EQ(damage.met.size(), 1u);
            EXPECT_EQ(damage.met[0].lead, "Cannot read template file:");
            EXPECT_FALSE(damage.met[0].reason.empty());
            EXPECT_TRUE(damage.met[0].file == c.paths.leftTemplate || damage.met[0].file == c.paths.rightTemplate);
            continue;
        }
        EXPECT_TRUE(templatesRead);
        ASSERT_EQ(hooks_.messages.size(), 1u);
        if (c.exact) {
            EXPECT_EQ(hooks_.messages[0], c.message);
        } else {
            // rfind with position 0 is a starts-with test. The size check below then demands that
            // error text follows.
            EXPECT_EQ(hooks_.messages[0].rfind(c.message, 0), 0u) << hooks_.messages[0];
            EXPECT_GT(hooks_.messages[0].size(), c.message.size());
        }
        EXPECT_FALSE(fs::exists(good.thumbnail));
    }
}

TEST_F(ThumbnailTest, UnwritableDescriptionStillGivesTheThumbnail) {
    AddPhotos(80, 60, 60, 120);
    test::SaveTemplate(dir_ / "left" / "L_001_000.psd", LeftTemplate());
    test::SaveTemplate(dir_ / "right" / "R_000_001.psd", RightTemplate());
    test::WriteSolidJpeg(Install() / "Background" / "sea.jpg", 32, 32, kSea);
    // A folder named like the description file makes writing the description fail while the
    // thumbnail's folder still exists.
    fs::create_directories(dir_ / "out" / "1_1" / "1_1.ini");
    SpreadBatch batch{Install(), dir_ / "left", {"L_001_000.psd"}, dir_ / "right", {"R_000_001.psd"}, 3};
    test::RecordingSpreadHooks hooks(dir_ / "out");
    // L_001_000 plus R_000_001 gives 1+0 and 0+1, so the count folder is "1_1". The first pair's
    // files are 1_1.ini and 1_1.jpg.
    const BatchTally tally = ProcessTemplates(batch, hooks);
    EXPECT_EQ(tally.end, BatchEnd::Completed);
    // The description failure marks the pair failed even though its thumbnail is written.
    EXPECT_EQ(tally.failed, 1u);
    // Two messages: the INI write error and the closing summary.
    ASSERT_EQ(hooks.messages.size(), 2u);
    EXPECT_EQ(hooks.messages[0].rfind("Error writing to INI file\r", 0), 0u);
    const LayerImage thumbnail = LoadPicture(dir_ / "out" / "1_1" / "1_1.jpg");
    EXPECT_EQ(thumbnail.Width(), 240);
    EXPECT_EQ(thumbnail.Height(), 160);
}

}  // namespace
}  // namespace pfg
