/*
 * Round-trip tests: documents are built in memory with SetBase and AddLayer, saved as PSD or PSB,
 * and loaded back with layers on and replace mode set. The reloaded layers are then compared with
 * the originals. Pixels must match exactly after converting to the format the loader produces.
 * Opacity is compared after rounding to a byte through PsdOpacityByte. Other checks cover the
 * opacity percent codes across repeated saves, the dropping of empty layers, indexed transparency,
 * metadata and a save over a real file.
 */
#include <gtest/gtest.h>

#include "imaging/pixel_conversion.h"
#include "io/input_stream.h"
#include "preparation/opacity_markers.h"
#include "psd/psd_loader.h"
#include "psd/psd_saver.h"
#include "psd/psd_write_layer_record.h"
#include "psd/write_test_documents.h"
#include "support/temp_dir.h"

namespace pfg {
namespace {

using test::AddLayer;
using test::SetBase;

// Saves through the stream variant and loads the bytes back as the batch does
// (layers on, replace mode).
void SaveAndReload(LayeredDocument& doc, LayeredDocument& back, bool large = false) {
    // Chooses the large (PSB) variant of the format for this save.
    doc.Params().PSD_LargeDocumentFormat = large;
    MemoryOutputStream out;
    SaveToStreamPSD(doc, out);
    MemoryInputStream in(out.Data(), "saved document");
    // Both flags are set on the target before loading, so each reload brings back every layer in
    // place of the document's own.
    back.Params().PSD_LoadLayers = true;
    back.Params().PSD_ReplaceLayers = true;
    ASSERT_TRUE(LoadFromStreamPSD(back, in));
}

void ExpectSamePixels(const LayerImage& want, const LayerImage& got) {
    // Format and size are asserted before the buffers are compared, so a mismatch is reported as
    // such and not as a difference between buffers.
    ASSERT_EQ(want.Format(), got.Format());
    ASSERT_EQ(want.Width(), got.Width());
    ASSERT_EQ(want.Height(), got.Height());
    EXPECT_EQ(want.Pixels(), got.Pixels());
}

void ExpectSameAlpha(const LayerImage& want, const LayerImage& got) {
    ASSERT_TRUE(got.HasAlpha());
    // A source without alpha must come back fully opaque: for a 3 × 3 layer that is nine bytes of
    // 255.
    const std::vector<std::uint8_t> opaque(static_cast<std::size_t>(want.Width()) * want.Height(), 255);
    // The reloaded layer must have alpha even when the original had none.
    EXPECT_EQ(got.AlphaOrNull()->Data(), want.HasAlpha() ? want.AlphaOrNull()->Data() : opaque);
}

// Order, geometry, pixels, alpha, masks, opacity, visibility and names survive,
// at odd sizes, in both versions.
TEST(RoundTrip, LayersComeBackAsSaved) {
    for (bool large : {false, true}) {
        SCOPED_TRACE(large ? "psb" : "psd");
        LayeredDocument doc;
        SetBase(doc, 7, 5).Name = "Background";
        Layer& photo = AddLayer(doc, 2, 1, 3, 3);
        photo.Name = "Caf\xC3\xA9 photo";
        photo.Opacity = 0.99;
        // One pixel of alpha 40, checked again after reload at back.Layers(1).
        photo.Image.Alpha().Row(1)[1] = 40;
        photo.Image.Alpha().SetFull(false);
        Layer& mask = AddLayer(doc, 1, 0, 4, 4, PixelFormat::pf8g);
        mask.IsMask = true;
        mask.Visible = false;
        Layer& deco = AddLayer(doc, 5, 4, 1, 1);
        deco.Visible = false;
        deco.Opacity = 0.5;
        deco.Name = "x";
        // Copies are taken before saving, so the reload is compared with the pixels as they were
        // before the writer saw the document.
        const LayerImage photoBefore = photo.Image;
        const LayerImage maskBefore = mask.Image;

        LayeredDocument back;
        SaveAndReload(doc, back, large);
        ASSERT_EQ(back.LayersCount(), 4);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const Layer& a = doc.Layers(i);
            const Layer& b = back.Layers(i);
            EXPECT_EQ(b.PosX, a.PosX);
            EXPECT_EQ(b.PosY, a.PosY);
            EXPECT_EQ(b.IsMask, a.IsMask);
            EXPECT_FALSE(b.Locked);
            ExpectSamePixels(a.Image, b.Image);
            // Masks are checked only for position, mask status and pixels. Name, visibility,
            // opacity and alpha are checked on content layers.
            if (!a.IsMask) {
                EXPECT_EQ(b.Visible, a.Visible);
                EXPECT_EQ(b.Name, a.Name);
                // 0.99 is not a multiple of 1/255, so the reloaded value is the saved byte divided
                // by 255, not the original double.
                EXPECT_DOUBLE_EQ(b.Opacity, PsdOpacityByte(a.Opacity) / 255.0);
                ExpectSameAlpha(a.Image, b.Image);
            }
        }
        EXPECT_FALSE(back.Layers(2).Visible);
        EXPECT_EQ(back.Layers(1).Image.AlphaOrNull()->Row(1)[1], 40);
        ExpectSamePixels(photoBefore, back.Layers(1).Image);
        ExpectSamePixels(maskBefore, back.Layers(2).Image);
        EXPECT_EQ(back.Params().Width, 7);
        EXPECT_EQ(back.Params().Height, 5);
    }
}

// Grey and 16-bit documents are written in their own mode and depth; the
// default load brings them back as pf24RGB, as the plain conversion would.
TEST(RoundTrip, OtherModesComeBackAsRgb) {
    for (PixelFormat format : {PixelFormat::pf8g, PixelFormat::pf16g, PixelFormat::pf48RGB}) {
        SCOPED_TRACE(PixelFormatName(format));
        LayeredDocument doc;
        SetBase(doc, 5, 3, format);
        AddLayer(doc, 1, 1, 3, 2, format).Opacity = 0.98;
        LayerImage want = doc.Layers(1).Image;
        // The expected image is the source after the plain conversion to pf24RGB, because that is
        // how the default load returns these modes.
        ConvertPixelFormat(want, PixelFormat::pf24RGB);
        LayeredDocument back;
        SaveAndReload(doc, back);
        ASSERT_EQ(back.LayersCount(), 2);
        ExpectSamePixels(want, back.Layers(1).Image);
        // An opacity of 0.98 must still read as 98 percent after passing through a byte.
        EXPECT_EQ(OpacityPercent(back.Layers(1)), 98);
    }
}

TEST(RoundTrip, OneByOnePixelDocument) {
    LayeredDocument doc;
    SetBase(doc, 1, 1);
    LayeredDocument back;
    SaveAndReload(doc, back);
    ASSERT_EQ(back.LayersCount(), 1);
    ExpectSamePixels(doc.Layers(0).Image, back.Layers(0).Image);
}

// Tagged frames keep 99 and 98, exempt frames 97, and untagged re-saves keep them.
TEST(RoundTrip, OrientationCodesSurviveRepeatedSaves) {
    LayeredDocument doc;
    SetBase(doc, 8, 8);
    // 0.99, 0.98 and 0.97 are the percent codes. 248/255 and 128/255 are ordinary byte values that
    // should read as 97 and 50.
    const std::vector<double> opacities = {0.99, 0.98, 0.97, 248 / 255.0, 128 / 255.0};
    const std::vector<int> percents = {99, 98, 97, 97, 50};
    for (double o : opacities) AddLayer(doc, 1, 1, 2, 2).Opacity = o;
    LayeredDocument once;
    SaveAndReload(doc, once);
    LayeredDocument twice;
    SaveAndReload(once, twice);
    LayeredDocument thrice;
    SaveAndReload(twice, thrice);
    for (std::size_t i = 0; i < opacities.size(); ++i) {
        SCOPED_TRACE(i);
        // Layer 0 is the base, so the i-th added layer is at index i + 1.
        const int index = static_cast<int>(i) + 1;
        EXPECT_EQ(OpacityPercent(once.Layers(index)), percents[i]);
        EXPECT_EQ(OpacityPercent(thrice.Layers(index)), percents[i]);
        // The value after the third save equals the first, so repeated saves do not drift.
        EXPECT_DOUBLE_EQ(thrice.Layers(index).Opacity, once.Layers(index).Opacity);
    }
    // 248/255 reads as 97 percent but keeps its exact byte; it is not moved onto the 97 code.
    EXPECT_DOUBLE_EQ(once.Layers(4).Opacity, 248 / 255.0);
}

TEST(RoundTrip, EmptyLayerIsDropped) {
    LayeredDocument doc;
    SetBase(doc, 4, 4);
    // A layer of zero width and height is not written, so only the base and "kept" come back.
    AddLayer(doc, 0, 0, 0, 0).Name = "empty";
    AddLayer(doc, 1, 1, 2, 2).Name = "kept";
    LayeredDocument back;
    SaveAndReload(doc, back);
    ASSERT_EQ(back.LayersCount(), 2);
    EXPECT_EQ(back.Layers(1).Name, "kept");
}

// The writer always names index 255 transparent, so those pixels come back clear;
// the colours come from layer 0's own palette.
TEST(RoundTrip, IndexedDocumentTransparencyAtIndex255) {
    LayeredDocument doc;
    Layer& base = SetBase(doc, 4, 2, PixelFormat::pf8p);
    Palette& palette = base.Image.GetPalette();
    for (int i = 0; i < 256; ++i) {
        // Each index gets its own colour (red i, green i ^ 0x5A, blue 255 - i), so a wrong index
        // shows up as a wrong colour.
        palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i ^ 0x5A),
                                                static_cast<std::uint8_t>(255 - i)};
    }
    const std::vector<std::uint8_t> indices = {0, 255, 7, 200, 255, 1, 2, 3};
    for (int y = 0; y < 2; ++y) {
        // Indices are stored row-major: pixel (x, y) takes indices[y * 4 + x].
        for (int x = 0; x < 4; ++x) base.Image.Row(y)[x] = indices[static_cast<std::size_t>(y * 4 + x)];
    }
    LayeredDocument back;
    SaveAndReload(doc, back);
    const LayerImage& img = back.Layers(0).Image;
    ASSERT_EQ(img.Format(), PixelFormat::pf24RGB);
    ASSERT_TRUE(img.HasAlpha());
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            const std::uint8_t index = indices[static_cast<std::size_t>(y * 4 + x)];
            // Index 255 loads as alpha 0; every other index loads as fully opaque.
            EXPECT_EQ(img.AlphaOrNull()->Row(y)[x], index == 255 ? 0 : 255);
            const RgbColor& c = palette[index];
            // Each reloaded pixel is stored blue, green, red: byte 3x + 2 is red.
            EXPECT_EQ(img.Row(y)[3 * x + 2], c.red);
            EXPECT_EQ(img.Row(y)[3 * x + 1], c.green);
            EXPECT_EQ(img.Row(y)[3 * x], c.blue);
        }
    }
}

TEST(RoundTrip, MetadataIsKept) {
    LayeredDocument doc;
    SetBase(doc, 3, 3);
    IOParams& p = doc.Params();
    p.DpiX = 300;
    p.DpiY = 150;
    // One IPTC record with the values 2 and 120 and the text "cap", compared whole after reload.
    p.IPTC_Info.Records().push_back({2, 120, {'c', 'a', 'p'}});
    p.InputICCProfile = {9, 8, 7, 6, 5, 4, 3};
    p.XMP_Info = "<x:xmpmeta>odd</x:xmpmeta>";
    // A 6 × 4 thumbnail of one colour, so any pixel can be checked against the fill.
    p.EXIF_Bitmap = std::make_shared<LayerImage>(6, 4, PixelFormat::pf24RGB);
    p.EXIF_Bitmap->Fill({200, 100, 50});
    LayeredDocument back;
    SaveAndReload(doc, back);
    const IOParams& q = back.Params();
    EXPECT_EQ(q.DpiX, 300);
    EXPECT_EQ(q.DpiY, 150);
    EXPECT_EQ(q.IPTC_Info, p.IPTC_Info);
    EXPECT_EQ(q.InputICCProfile, p.InputICCProfile);
    EXPECT_EQ(q.XMP_Info, p.XMP_Info);
    ASSERT_TRUE(q.EXIF_Bitmap);
    EXPECT_EQ(q.EXIF_Bitmap->Width(), 6);
    EXPECT_EQ(q.EXIF_Bitmap->Height(), 4);
    // Pixel x 2 of row 2, red byte, must stay within 4 of 200, since the thumbnail passes through
    // lossy JPEG.
    EXPECT_NEAR(q.EXIF_Bitmap->Row(2)[3 * 2 + 2], 200, 4);  // JPEG at quality 80
}

// Loading from and saving to a real file, over the file it came from.
TEST(RoundTrip, InPlaceFileSaveReloads) {
    test::TempDir dir;
    const auto path = dir / "page.PSB";
    LayeredDocument doc;
    SetBase(doc, 5, 5);
    AddLayer(doc, 1, 2, 3, 2).Opacity = 0.98;
    // The first save creates the file; the second save below overwrites the same path with the
    // document loaded from it.
    SaveToFilePSD(doc, path);
    LayeredDocument back;
    back.Params().PSD_LoadLayers = true;
    ASSERT_TRUE(LoadFromFilePSD(back, path));
    EXPECT_EQ(OpacityPercent(back.Layers(1)), 98);
    SaveToFilePSD(back, path);
    LayeredDocument again;
    again.Params().PSD_LoadLayers = true;
    ASSERT_TRUE(LoadFromFilePSD(again, path));
    ASSERT_EQ(again.LayersCount(), 2);
    // The 98 percent code and the layer's pixels survive two saves to disk.
    EXPECT_EQ(OpacityPercent(again.Layers(1)), 98);
    ExpectSamePixels(doc.Layers(1).Image, again.Layers(1).Image);
}

}  // namespace
}  // namespace pfg
