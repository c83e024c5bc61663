/*
 * Checks how a LayeredDocument's layers are drawn into one pf24RGB page image and how
 * LayersMergeAll flattens them into layer 0. Each test starts from BaseDocument, adds solid layers
 * and grey masks through the fixtures, and reads single pixels with PixelAt against the fixture
 * colours. The page is the canvas size from Params when it is set, else layer 0's rectangle, and
 * every drawing is cut to it. The strip test and the merge tests use a whole DrawLayers result as
 * the reference, so drawing in strips and merging must each give the same pixels as drawing at
 * once.
 */
#include "imaging/layer_drawing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "imaging/layers_merge_all.h"
#include "imaging_fixtures.h"

namespace pfg {
namespace {

using namespace test;

// Layer 0 of 6 x 4 at (0, 0) in kBase; further layers are added by the tests.
LayeredDocument BaseDocument() {
    LayeredDocument doc;
    doc.Background = kBackground;
    doc.Layers(0).Image = SolidImage(6, 4, kBase);
    return doc;
}

// Without a canvas size the page is layer 0's rectangle, here moved to x 3, and the larger layer
// reaching from (-5, 2) does not widen it. Once Params gives 9 x 7, the page starts at the origin
// and layer 0's offset no longer matters.
TEST(DocumentPage, IsTheLoadedCanvasOrElseLayerZero) {
    LayeredDocument doc = BaseDocument();
    doc.Layers(0).PosX = 3;
    AddLayer(doc, -5, 2, 20, 20, kPhoto);
    EXPECT_EQ(DocumentPage(doc), (PixelRect{3, 0, 6, 4}));
    doc.Params().Width = 9;
    doc.Params().Height = 7;
    EXPECT_EQ(DocumentPage(doc), (PixelRect{0, 0, 9, 7}));
}

TEST(DrawLayers, LayersReachingPastThePageAreCut) {
    struct Case {
        const char* name;
        int x, y, w, h;
        bool visible;
    };
    const Case cases[] = {
        {"below layer 0", 4, 3, 2, 3, true},
        {"hidden, to the left", -3, 0, 2, 2, false},
        {"far away", 20000, 20000, 1, 1, true},
    };
    // Only the first case reaches (5, 3): its layer covers rows 3..5 and is cut at row 3. The
    // hidden layer draws nothing, and the layer at (20000, 20000) lies off the page, so the canvas
    // stays 6 x 4.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LayeredDocument doc = BaseDocument();
        AddLayer(doc, c.x, c.y, c.w, c.h, kPhoto).Visible = c.visible;
        PixelRect page;
        const LayerImage canvas = DrawLayers(doc, &page);
        EXPECT_EQ(page, (PixelRect{0, 0, 6, 4}));
        ASSERT_EQ(canvas.Width(), 6);
        ASSERT_EQ(canvas.Height(), 4);
        EXPECT_FALSE(canvas.HasAlpha());
        EXPECT_EQ(PixelAt(canvas, 0, 0), kBase);
        EXPECT_EQ(PixelAt(canvas, 5, 3), c.visible && c.x < 6 ? kPhoto : kBase);
    }
}

// Column 6 is on the 7 x 5 canvas but outside the 6 x 4 layer 0, so no layer covers (6, 0). The 4
// x 4 layer at (5, 4) is cut down to its corner at (5..6, 4).
TEST(DrawLayers, CanvasBeyondLayerZeroShowsTheBackground) {
    LayeredDocument doc = BaseDocument();
    doc.Params().Width = 7;
    doc.Params().Height = 5;
    AddLayer(doc, 5, 4, 4, 4, kPhoto);
    const LayerImage canvas = DrawLayers(doc);
    ASSERT_EQ(canvas.Width(), 7);
    ASSERT_EQ(canvas.Height(), 5);
    EXPECT_EQ(PixelAt(canvas, 6, 0), kBackground);
    EXPECT_EQ(PixelAt(canvas, 6, 4), kPhoto);
}

// The cropped layer covers x 0..3, but only the part over layer 0 (x 2..7) is drawn. At document x
// 1 the background shows, not the photo.
TEST(DrawLayers, CroppedLayerShowsOnlyInsideLayerZero) {
    LayeredDocument doc = BaseDocument();
    doc.Layers(0).PosX = 2;  // layer 0 covers x 2..7
    doc.Params().Width = 8;  // a canvas wider than layer 0 shows the crop
    doc.Params().Height = 4;
    AddLayer(doc, 0, 0, 4, 2, kPhoto).Cropped = true;
    const LayerImage canvas = DrawLayers(doc);
    EXPECT_EQ(PixelAt(canvas, 1, 0), kBackground);  // document x 1: outside layer 0
    EXPECT_EQ(PixelAt(canvas, 2, 0), kPhoto);
    EXPECT_EQ(PixelAt(canvas, 3, 1), kPhoto);
}

TEST(DrawLayers, MaskShapesTheLayerBelowIt) {
    LayeredDocument doc = BaseDocument();
    AddLayer(doc, 0, 0, 4, 4, kPhoto);
    Layer& mask = AddMask(doc, 1, 0, 2, 4, 255);  // shows columns 1 and 2 only
    // Mask rows and columns are local to the mask, which starts at x 1, so local column 0 is
    // document column 1.
    mask.Image.Row(1)[0] = 0;                     // hides document (1, 1)
    mask.Image.Row(2)[1] = 128;                   // half shows document (2, 2)
    const LayerImage canvas = DrawLayers(doc);
    EXPECT_EQ(PixelAt(canvas, 0, 0), kBase);  // outside the mask rectangle: hidden
    EXPECT_EQ(PixelAt(canvas, 1, 0), kPhoto);
    EXPECT_EQ(PixelAt(canvas, 1, 1), kBase);
    EXPECT_EQ(PixelAt(canvas, 3, 3), kBase);
    // 10 + (200 - 10) * 128 / 255 = 105.4; 20 + 130 * 128 / 255 = 85.3; 30 + 70 * 128 / 255 = 65.1
    EXPECT_EQ(PixelAt(canvas, 2, 2), (RgbColor{105, 85, 65}));
    // The mask itself is no picture.
    EXPECT_EQ(PixelAt(canvas, 4, 0), kBase);
}

// A mask of all zeros hides the whole photo layer, leaving exactly a plain kBase image. Without a
// mask the full-size photo covers layer 0 entirely.
TEST(DrawLayers, AllBlackMaskShowsNothingAndNoMaskShowsAll) {
    LayeredDocument masked = BaseDocument();
    AddLayer(masked, 0, 0, 6, 4, kPhoto);
    AddMask(masked, 0, 0, 6, 4, 0);
    EXPECT_EQ(DrawLayers(masked).Pixels(), SolidImage(6, 4, kBase).Pixels());

    LayeredDocument open = BaseDocument();
    AddLayer(open, 0, 0, 6, 4, kPhoto);
    EXPECT_EQ(DrawLayers(open).Pixels(), SolidImage(6, 4, kPhoto).Pixels());
}

TEST(DrawLayers, OpacityScalesCoverage) {
    struct Case {
        double opacity;
        std::uint8_t want;  // white over black
    };
    // 255 * 0.99 = 252.45, 255 * 0.98 = 249.9, 255 * 0.5 = 127.5 (rounded half up)
    // Out-of-range values are held to 0..1; NaN draws nothing.
    const Case cases[] = {{1.0, 255}, {0.99, 252}, {0.98, 250}, {0.5, 128},
                          {0.0, 0},   {1.5, 255},  {-0.2, 0},   {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opacity);
        LayeredDocument doc;
        doc.Layers(0).Image = SolidImage(2, 2, RgbColor{0, 0, 0});
        AddLayer(doc, 0, 0, 2, 2, RgbColor{255, 255, 255}).Opacity = c.opacity;
        // White over black at opacity o gives 255 * o on each channel, rounded, so 0.5 gives 128.
        EXPECT_EQ(PixelAt(DrawLayers(doc), 1, 1), (RgbColor{c.want, c.want, c.want}));
    }
}

TEST(DrawLayers, TransparentLayerZeroLetsTheBackgroundShow) {
    LayeredDocument doc = BaseDocument();
    doc.Layers(0).Image.Alpha();
    // With every alpha value 0, layer 0 covers nothing and the view's background colour shows
    // through.
    std::fill(doc.Layers(0).Image.Alpha().Data().begin(), doc.Layers(0).Image.Alpha().Data().end(), 0);
    doc.Layers(0).Image.Alpha().SetFull(false);
    EXPECT_EQ(PixelAt(DrawLayers(doc), 3, 2), kBackground);
}

TEST(DrawLayers, OtherPixelFormatsAreDrawnConverted) {
    LayeredDocument doc = BaseDocument();
    auto grey = std::make_unique<Layer>();
    grey->Image.Allocate(2, 2, PixelFormat::pf8g);
    std::fill(grey->Image.Pixels().begin(), grey->Image.Pixels().end(), 90);
    grey->PosX = 1;
    // The 2 x 2 grey layer is inserted at index 1, just above layer 0. Its value 90 is drawn as
    // (90, 90, 90) over columns 1..2, while column 0 keeps kBase.
    doc.LayersInsert(1, std::move(grey));
    const LayerImage canvas = DrawLayers(doc);
    EXPECT_EQ(PixelAt(canvas, 1, 1), (RgbColor{90, 90, 90}));
    EXPECT_EQ(PixelAt(canvas, 0, 1), kBase);
}

// The merged image of a save is drawn a few rows at a time: every rule must
// give the same rows in strips as at once.
TEST(DrawLayerRows, StripsGiveTheWholePicturesRows) {
    LayeredDocument doc = BaseDocument();
    doc.Params().Width = 6;
    doc.Params().Height = 5;
    LayerGroup folder;
    folder.Id = 1;
    folder.BlendMode = "scrn";
    folder.Opacity = 200;
    Layer& base = AddLayer(doc, 1, -1, 4, 5, kPhoto);
    base.Groups = {folder};
    AddMask(doc, 2, 0, 2, 3, 90).MaskDefaultColor = 255;
    Layer& clipped = AddLayer(doc, 0, 1, 6, 2, RgbColor{40, 90, 250});
    clipped.Clipped = true;
    clipped.BlendMode = "over";
    clipped.Groups = {folder};
    const LayerImage whole = DrawLayers(doc);
    LayerImage strip;
    // Strips cover rows 0..1, 2..3 and then only row 4, so a short last strip is tested too. The
    // same strip image is reused on every call.
    for (int y0 = 0; y0 < 5; y0 += 2) {
        DrawLayerRows(doc, DocumentPage(doc), y0, std::min(5, y0 + 2), strip);
        for (int y = y0; y < std::min(5, y0 + 2); ++y) {
            // Strip row y - y0 must match document row y of the whole drawing byte for byte.
            EXPECT_EQ(0, std::memcmp(strip.Row(y - y0), whole.Row(y), whole.RowBytes())) << "row " << y;
        }
    }
}

// Layer 0 is half opaque and has alpha only at (0, 0). After merging, (1, 0) is pure background,
// the result has no alpha and the opacity is back to 1.
TEST(LayersMergeAll, OneLayerIsFlattenedOverTheBackground) {
    LayeredDocument doc = BaseDocument();
    Layer& base = doc.Layers(0);
    base.Opacity = 0.5;
    std::fill(base.Image.Alpha().Data().begin(), base.Image.Alpha().Data().end(), 0);
    base.Image.Alpha().SetFull(false);
    base.Image.Alpha().Row(0)[0] = 255;
    LayersMergeAll(doc);
    const Layer& flat = doc.Layers(0);
    EXPECT_FALSE(flat.Image.HasAlpha());
    EXPECT_DOUBLE_EQ(flat.Opacity, 1.0);
    EXPECT_EQ(PixelAt(flat.Image, 1, 0), kBackground);
    // Half of kBase over the background: 222 + (10 - 222) / 2 = 116, 227 - 103.5 = 123.5, 243 - 106.5 = 136.5
    EXPECT_EQ(PixelAt(flat.Image, 0, 0), (RgbColor{116, 124, 137}));
}

// Layer 0 sits at (-2, -1), so the page is its 6 x 4 rectangle there. The reference is drawn
// before merging, because the merge rewrites the document.
TEST(LayersMergeAll, LeavesThePagesPictureInLayerZero) {
    LayeredDocument doc = BaseDocument();
    doc.Layers(0).PosX = -2;
    doc.Layers(0).PosY = -1;
    AddLayer(doc, -2, -1, 3, 2, kPhoto).Opacity = 0.99;
    AddLayer(doc, 4, 2, 3, 3, kPhoto);
    AddMask(doc, 4, 2, 1, 1, 255);
    doc.SetLayersCurrent(2);
    PixelRect page;
    const LayerImage expected = DrawLayers(doc, &page);
    LayersMergeAll(doc);
    ASSERT_EQ(doc.LayersCount(), 1);
    // The current layer was 2, and it must be reset to 0, the only layer left.
    EXPECT_EQ(doc.LayersCurrent(), 0);
    const Layer& base = doc.Layers(0);
    EXPECT_EQ(base.PosX, -2);
    EXPECT_EQ(base.PosY, -1);
    EXPECT_EQ(base.Width(), 6);
    EXPECT_EQ(base.Height(), 4);
    EXPECT_EQ(base.Image.Pixels(), expected.Pixels());
    EXPECT_FALSE(base.Image.HasAlpha());
    EXPECT_TRUE(base.Locked);  // as LayersClear leaves it
    EXPECT_DOUBLE_EQ(base.Opacity, 1.0);
}

// A 1 KB file can place a 1 x 1 layer at (20000, 20000); the picture must
// still be the page and nothing of that size may be allocated.
TEST(LayersMergeAll, AFarLayerDoesNotGrowThePicture) {
    // The page comes from the 6 x 4 canvas, so the merged layer keeps that size even though one
    // layer lies at (20000, 20000).
    LayeredDocument doc = BaseDocument();
    doc.Params().Width = 6;
    doc.Params().Height = 4;
    AddLayer(doc, 20000, 20000, 1, 1, kPhoto);
    LayersMergeAll(doc);
    EXPECT_EQ(doc.Layers(0).Width(), 6);
    EXPECT_EQ(doc.Layers(0).Height(), 4);
}

}  // namespace
}  // namespace pfg
