// Each rule of drawing a layered page the way the editor does, on a document
// built here, with the expected pixel worked out by hand in the case.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "document/colour_math.h"
#include "imaging/layer_drawing.h"
#include "imaging_fixtures.h"

namespace pfg {
namespace {

using namespace test;
constexpr RgbColor kWhite{255, 255, 255};

Layer& Add(LayeredDocument& doc, std::unique_ptr<Layer> layer) {
    Layer& ref = *layer;
    doc.LayersInsert(doc.LayersCount(), std::move(layer));
    return ref;
}

void SetAlpha(Layer& layer, int x, int y, std::uint8_t a) {
    layer.Image.Alpha().Row(y)[x] = a;
    layer.Image.Alpha().SetFull(false);
}

LayerGroup Group(int id, const char* mode, std::uint8_t opacity = 255, bool visible = true) {
    LayerGroup group;
    group.Id = id;
    group.BlendMode = mode;
    group.Opacity = opacity;
    group.Visible = visible;
    return group;
}

struct RuleCase {
    const char* name;
    std::function<void(LayeredDocument&)> build;  // onto layer 0 of 6 x 4 in kBase
    int x, y;
    RgbColor want;
};

class DrawingRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(DrawingRule, GivesTheEditorsPixel) {
    const RuleCase& c = GetParam();
    LayeredDocument doc;
    doc.Background = kBackground;
    doc.Layers(0).Image = SolidImage(6, 4, kBase);
    c.build(doc);
    EXPECT_EQ(PixelAt(DrawLayers(doc), c.x, c.y), c.want);
}

// Half of kPhoto over kBase, by any route that weighs it 128/255 or by a byte
// opacity of 128: 10 + 190 x 0.502 = 105.4, 20 + 130 x 0.502 = 85.3, 30 + 70 x 0.502 = 65.1.
constexpr RgbColor kHalfPhoto{105, 85, 65};

INSTANTIATE_TEST_SUITE_P(
    Masks, DrawingRule,
    ::testing::Values(
        RuleCase{"revealAllMaskShowsOutsideItsRectangle",
                 [](LayeredDocument& d) {
                     AddLayer(d, 0, 0, 4, 4, kPhoto);
                     AddMask(d, 1, 0, 2, 4, 0).MaskDefaultColor = 255;
                 },
                 0, 0, kPhoto},
        RuleCase{"revealAllMaskStillHidesWhereItIsBlack",
                 [](LayeredDocument& d) {
                     AddLayer(d, 0, 0, 4, 4, kPhoto);
                     AddMask(d, 1, 0, 2, 4, 0).MaskDefaultColor = 255;
                 },
                 1, 0, kBase},
        RuleCase{"disabledMaskHidesNothing",
                 [](LayeredDocument& d) {
                     AddLayer(d, 0, 0, 4, 4, kPhoto);
                     AddMask(d, 0, 0, 4, 4, 0).MaskDisabled = true;
                 },
                 2, 2, kPhoto},
        // Transparency 128 times mask 128: 128 x 128 / 255 = 64.3, so 64;
        // 10 + 245 x 64 / 255 = 71.49, 20 + 235 x 64 / 255 = 78.98, 30 + 225 x 64 / 255 = 86.47.
        RuleCase{"maskTimesTransparency",
                 [](LayeredDocument& d) {
                     SetAlpha(AddLayer(d, 0, 0, 4, 4, kWhite), 1, 1, 128);
                     AddMask(d, 0, 0, 4, 4, 128);
                 },
                 1, 1, RgbColor{71, 79, 86}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Groups, DrawingRule,
    ::testing::Values(
        RuleCase{"layerInHiddenFolderIsNotDrawn",
                 [](LayeredDocument& d) {
                     AddLayer(d, 0, 0, 6, 4, kPhoto).Groups = {Group(1, "pass"), Group(2, "pass", 255, false)};
                 },
                 2, 2, kBase},
        RuleCase{"passThroughFolderOpacityFades",
                 [](LayeredDocument& d) { AddLayer(d, 0, 0, 6, 4, kPhoto).Groups = {Group(1, "pass", 128)}; },
                 2, 2, kHalfPhoto},
        RuleCase{"isolatedFolderOpacityFades",
                 [](LayeredDocument& d) { AddLayer(d, 0, 0, 6, 4, kPhoto).Groups = {Group(1, "norm", 128)}; },
                 2, 2, kHalfPhoto},
        RuleCase{"nestedFolderOpacitiesMultiply",
                 [](LayeredDocument& d) {
                     // 255 x 255/255 then 128: the inner full folder changes nothing.
                     AddLayer(d, 0, 0, 6, 4, kPhoto).Groups = {Group(1, "norm", 128), Group(2, "pass", 255)};
                 },
                 2, 2, kHalfPhoto},
        // A multiply layer inside a folder of its own meets only transparency
        // there and keeps its colour; the folder then lies normally on kBase.
        RuleCase{"isolatedFolderKeepsItsMembersBlendInside",
                 [](LayeredDocument& d) {
                     Layer& l = AddLayer(d, 0, 0, 6, 4, RgbColor{128, 128, 128});
                     l.BlendMode = "mul ";
                     l.Groups = {Group(1, "norm")};
                 },
                 2, 2, RgbColor{128, 128, 128}},
        // Through a pass-through folder it multiplies kBase: 10 x 128 / 255 = 5.0,
        // 20 x 128 / 255 = 10.0, 30 x 128 / 255 = 15.1.
        RuleCase{"passThroughFolderLetsMembersBlendBelow",
                 [](LayeredDocument& d) {
                     Layer& l = AddLayer(d, 0, 0, 6, 4, RgbColor{128, 128, 128});
                     l.BlendMode = "mul ";
                     l.Groups = {Group(1, "pass")};
                 },
                 2, 2, RgbColor{5, 10, 15}},
        RuleCase{"layersAfterAFolderAreOutsideIt",
                 [](LayeredDocument& d) {
                     AddLayer(d, 0, 0, 3, 4, kPhoto).Groups = {Group(1, "pass", 255, false)};
                     AddLayer(d, 2, 0, 4, 4, kWhite);
                 },
                 2, 2, kWhite}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Clipping, DrawingRule,
    ::testing::Values(
        RuleCase{"clippedLayerShowsOverItsBase",
                 [](LayeredDocument& d) {
                     AddLayer(d, 0, 0, 2, 4, kPhoto);
                     AddLayer(d, 0, 0, 6, 4, kWhite).Clipped = true;
                 },
                 1, 1, kWhite},
        RuleCase{"clippedLayerHiddenBeyondItsBase",
                 [](LayeredDocument& d) {
                     AddLayer(d, 0, 0, 2, 4, kPhoto);
                     AddLayer(d, 0, 0, 6, 4, kWhite).Clipped = true;
                 },
                 3, 1, kBase},
        RuleCase{"clippedLayerFollowsItsBasesMask",
                 [](LayeredDocument& d) {
                     AddLayer(d, 0, 0, 6, 4, kPhoto);
                     AddMask(d, 0, 0, 6, 4, 255).Image.Row(1)[1] = 0;
                     AddLayer(d, 0, 0, 6, 4, kWhite).Clipped = true;
                 },
                 1, 1, kBase},
        // Base transparency 128 under an opaque white clipped layer: the pair is
        // white at 128/255 over kBase: 10 + 245 x 0.502 = 133.0, 20 + 235 x 0.502 = 138.0,
        // 30 + 225 x 0.502 = 142.9.
        RuleCase{"clippedLayerTakesItsBasesSoftEdge",
                 [](LayeredDocument& d) {
                     SetAlpha(AddLayer(d, 0, 0, 6, 4, kPhoto), 1, 1, 128);
                     AddLayer(d, 0, 0, 6, 4, kWhite).Clipped = true;
                 },
                 1, 1, RgbColor{133, 138, 143}},
        RuleCase{"hiddenBaseHidesItsClippedLayers",
                 [](LayeredDocument& d) {
                     AddLayer(d, 0, 0, 6, 4, kPhoto).Visible = false;
                     AddLayer(d, 0, 0, 6, 4, kWhite).Clipped = true;
                 },
                 1, 1, kBase},
        RuleCase{"baseOpacityAppliesToTheClippedLayers",
                 [](LayeredDocument& d) {
                     AddLayer(d, 0, 0, 6, 4, kWhite).Opacity = 128 / 255.0;
                     AddLayer(d, 0, 0, 6, 4, kPhoto).Clipped = true;
                 },
                 1, 1, kHalfPhoto},
        RuleCase{"clippedToAFolder",
                 [](LayeredDocument& d) {
                     AddLayer(d, 0, 0, 2, 4, kWhite).Groups = {Group(1, "pass")};
                     AddLayer(d, 0, 0, 6, 4, kPhoto).Clipped = true;
                 },
                 3, 1, kBase}),
    [](const auto& info) { return std::string(info.param.name); });

// The separable blend modes, grey over grey at full opacity, by the editor's
// formulas on 0..1: backdrop b, source s, result rounded from x 255.
struct BlendCase {
    const char* key;
    std::uint8_t backdrop, source, want;
};

class BlendModeRule : public ::testing::TestWithParam<BlendCase> {};

TEST_P(BlendModeRule, FollowsTheFormula) {
    const BlendCase& c = GetParam();
    LayeredDocument doc;
    doc.Layers(0).Image = SolidImage(2, 2, RgbColor{c.backdrop, c.backdrop, c.backdrop});
    AddLayer(doc, 0, 0, 2, 2, RgbColor{c.source, c.source, c.source}).BlendMode = c.key;
    EXPECT_EQ(PixelAt(DrawLayers(doc), 1, 1), (RgbColor{c.want, c.want, c.want}));
}

// b = 0.2 (51) and s = 0.4 (102); then b = 0.8 (204) and s = 0.6 (153) for the other branches.
INSTANTIATE_TEST_SUITE_P(
    Modes, BlendModeRule,
    ::testing::Values(BlendCase{"norm", 51, 102, 102},
                      BlendCase{"mul ", 51, 102, 20},    // 0.08 -> 20.4
                      BlendCase{"scrn", 51, 102, 133},   // 0.2 + 0.4 - 0.08 = 0.52 -> 132.6
                      BlendCase{"over", 51, 102, 41},    // 2 b s = 0.16 -> 40.8
                      BlendCase{"over", 204, 153, 214},  // screen(s, 2b - 1) = 0.6 + 0.6 - 0.36 = 0.84 -> 214.2
                      BlendCase{"dark", 51, 102, 51}, BlendCase{"lite", 51, 102, 102},
                      BlendCase{"div ", 51, 102, 85},    // b / (1 - s) = 0.333 -> 85
                      BlendCase{"div ", 204, 153, 255},  // 0.8 / 0.4 = 2, held at 1
                      BlendCase{"idiv", 51, 102, 0},     // 1 - 0.8 / 0.4, held at 0
                      BlendCase{"idiv", 204, 153, 170},  // 1 - 0.2 / 0.6 = 0.667 -> 170
                      BlendCase{"lbrn", 204, 153, 102},  // 0.8 + 0.6 - 1 = 0.4 -> 102
                      BlendCase{"lddg", 51, 102, 153},   // 0.6 -> 153
                      BlendCase{"hLit", 51, 102, 41},    // b x 2s = 0.16 -> 40.8
                      BlendCase{"hLit", 204, 153, 214},  // screen(b, 2s - 1) = 0.84 -> 214.2
                      BlendCase{"sLit", 51, 102, 43},    // 2bs + b^2 (1 - 2s) = 0.168 -> 42.8
                      BlendCase{"sLit", 204, 153, 209},  // 2b (1 - s) + sqrt(b) (2s - 1) = 0.819 -> 208.8
                      BlendCase{"diff", 51, 102, 51},    // |b - s| = 0.2
                      BlendCase{"smud", 51, 102, 112},   // b + s - 2bs = 0.44 -> 112.2
                      BlendCase{"hue ", 51, 102, 102},   // not drawn by its formula: normal
                      BlendCase{"xxxx", 51, 102, 102}),
    [](const auto& info) {
        std::string name = info.param.key;
        for (char& ch : name) {
            if (ch == ' ') ch = '_';
        }
        return name + "_" + std::to_string(info.param.backdrop);
    });

// A half-transparent layer blended in a document's own channels and the
// result converted once, against converting first.
TEST(DrawingRule, CmykIsBlendedInItsOwnChannels) {
    LayeredDocument doc;
    doc.Layers(0).Image.Allocate(2, 1, PixelFormat::pfCMYK);
    std::fill(doc.Layers(0).Image.Pixels().begin(), doc.Layers(0).Image.Pixels().end(), 255);  // no ink
    auto top = std::make_unique<Layer>();
    top->Image.Allocate(2, 1, PixelFormat::pfCMYK);
    for (int x = 0; x < 2; ++x) {
        std::uint8_t* p = top->Image.Row(0) + 4 * x;
        p[0] = 0;  // full cyan
        p[1] = p[2] = 255;
        p[3] = 128;  // half black
    }
    SetAlpha(*top, 0, 0, 128);
    SetAlpha(*top, 1, 0, 128);
    Add(doc, std::move(top));
    // Stored c: 255 x 127 / 255 = 127; k: 255 + (128 - 255) x 128 / 255 = 191.3, so 191.
    // Then red = 127 x 191 / 255 = 95.1, green = blue = 255 x 191 / 255 = 191. Converting
    // the layer first would give (0, 128, 128) over white at half: (128, 192, 192).
    EXPECT_EQ(PixelAt(DrawLayers(doc), 0, 0), (RgbColor{95, 191, 191}));
}

TEST(DrawingRule, LabIsBlendedInItsOwnChannels) {
    LayeredDocument doc;
    doc.Layers(0).Image.Allocate(1, 1, PixelFormat::pfCIELab);
    doc.Layers(0).Image.Row(0)[0] = 255;  // white: L 100, a = b = 0
    auto top = std::make_unique<Layer>();
    top->Image.Allocate(1, 1, PixelFormat::pfCIELab);  // black
    SetAlpha(*top, 0, 0, 128);
    Add(doc, std::move(top));
    // L = 255 x 127 / 255 = 127 (L* 49.8), a neutral grey of about 118, where
    // blending the converted layers would give 128.
    const RgbColor want = LabToRgb(127, 0, 0);
    EXPECT_LT(want.red, 124);
    EXPECT_EQ(PixelAt(DrawLayers(doc), 0, 0), want);
}

TEST(DrawingRule, RgbPhotoInACmykDocumentIsConvertedIntoIt) {
    LayeredDocument doc;
    doc.Layers(0).Image.Allocate(2, 2, PixelFormat::pfCMYK);
    std::fill(doc.Layers(0).Image.Pixels().begin(), doc.Layers(0).Image.Pixels().end(), 255);
    AddLayer(doc, 1, 0, 1, 2, kPhoto);
    const LayerImage canvas = DrawLayers(doc);
    EXPECT_EQ(PixelAt(canvas, 1, 1), kPhoto);
    EXPECT_EQ(PixelAt(canvas, 0, 1), kWhite);
}

}  // namespace
}  // namespace pfg
