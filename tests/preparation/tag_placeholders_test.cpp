/*
 * Checks TagPlaceholders and OpacityPercent on small documents built from size specs. A layer
 * followed by a mask layer is a frame: landscape or square frames get opacity 0.99 and add to the
 * first count, and portrait frames get 0.98 and add to the second. A frame whose opacity reads as
 * 97 percent keeps its opacity and is not counted. Each case is tagged twice, and the second pass
 * must give the same counts. Layer widths must stay the same after tagging.
 */
#include "preparation/tag_placeholders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "preparation/opacity_markers.h"

namespace pfg {
namespace {

// One layer's pixel size and flags; the defaults give an opaque, visible content layer.
struct LayerSpec {
    int w;
    int h;
    double opacity = 1.0;
    bool mask = false;
    bool visible = true;
};

// Uses the fresh document's existing layer 0 for the first spec and appends a layer for each later
// spec. Mask layers get one-byte grey pixels and are always hidden, whatever their visible flag
// says; all other layers get 24-bit RGB.
LayeredDocument MakeDocument(const std::vector<LayerSpec>& specs) {
    LayeredDocument document;
    for (std::size_t i = 0; i < specs.size(); ++i) {
        if (i > 0) document.LayersInsert(document.LayersCount(), std::make_unique<Layer>());
        Layer& layer = document.Layers(static_cast<int>(i));
        const LayerSpec& s = specs[i];
        layer.Image.Allocate(s.w, s.h, s.mask ? PixelFormat::pf8g : PixelFormat::pf24RGB);
        layer.Opacity = s.opacity;
        layer.IsMask = s.mask;
        layer.Visible = s.visible && !s.mask;
    }
    return document;
}

// wantOpacity holds one value per layer, and want is compared with TagPlaceholders' return value.
struct TagCase {
    std::string name;
    std::vector<LayerSpec> layers;
    std::vector<double> wantOpacity;
    PlaceholderCounts want;
};

class Tagging : public ::testing::TestWithParam<TagCase> {};

TEST_P(Tagging, MarksAndCounts) {
    const TagCase& c = GetParam();
    LayeredDocument document = MakeDocument(c.layers);
    EXPECT_EQ(TagPlaceholders(document), c.want);
    ASSERT_EQ(document.LayersCount(), static_cast<int>(c.wantOpacity.size()));
    for (int i = 0; i < document.LayersCount(); ++i) {
        SCOPED_TRACE("layer " + std::to_string(i));
        // Exact double comparison, so a tagged layer must hold exactly the 0.99 or 0.98 literal.
        EXPECT_EQ(document.Layers(i).Opacity, c.wantOpacity[static_cast<std::size_t>(i)]);
        EXPECT_EQ(document.Layers(i).Width(), c.layers[static_cast<std::size_t>(i)].w);
    }
    // Tagging again from the frames' sizes gives the same markers and counts.
    EXPECT_EQ(TagPlaceholders(document), c.want);
}

// kBase has a content layer after it, never a mask, so as layer 0 it stays at opacity 1.0 and is
// never counted.
const LayerSpec kBase{50, 40};
const LayerSpec kMask{10, 10, 1.0, true};

// A frame counts as landscape when its width is at least its height, as with 400x400 and 450x300;
// 300x450 counts as portrait.
INSTANTIATE_TEST_SUITE_P(Cases, Tagging, ::testing::Values(
    TagCase{"squareIsLandscape", {kBase, {400, 400}, kMask}, {1.0, 0.99, 1.0}, {1, 0}},
    TagCase{"tallIsPortrait", {kBase, {300, 450}, kMask}, {1.0, 0.98, 1.0}, {0, 1}},
    TagCase{"wideIsLandscape", {kBase, {450, 300}, kMask}, {1.0, 0.99, 1.0}, {1, 0}},
    TagCase{"maskSizePlaysNoPart", {kBase, {300, 450}, {2000, 10, 1.0, true}}, {1.0, 0.98, 1.0}, {0, 1}},
    TagCase{"anyOpacityIsTagged",
            {kBase, {20, 10, 0.5}, kMask, {20, 10, 0.0}, kMask, {20, 10, 246 / 255.0}, kMask, {10, 20, 249 / 255.0}, kMask},
            {1.0, 0.99, 1.0, 0.99, 1.0, 0.99, 1.0, 0.98, 1.0}, {3, 1}},
    TagCase{"exemptKeepsItsOpacity",
            {kBase, {20, 10, 0.97}, kMask, {20, 10, 247 / 255.0}, kMask, {10, 20, 248 / 255.0}, kMask},
            {1.0, 0.97, 1.0, 247 / 255.0, 1.0, 248 / 255.0, 1.0}, {0, 0}},
    TagCase{"hiddenFrameCounts", {kBase, {20, 10, 1.0, false, false}, kMask}, {1.0, 0.99, 1.0}, {1, 0}},
    TagCase{"layerZeroCanBeAFrame", {{10, 30}, kMask}, {0.98, 1.0}, {0, 1}},
    TagCase{"markerWithoutMaskIsIgnored", {kBase, {20, 10, 0.99}, {10, 20, 0.98}}, {1.0, 0.99, 0.98}, {0, 0}},
    TagCase{"singleLayer", {kBase}, {1.0}, {0, 0}},
    TagCase{"threeTwoAndExempt",
            {kBase, {30, 20}, kMask, {30, 20}, kMask, {30, 20}, kMask, {20, 30}, kMask, {20, 30}, kMask,
             {30, 20, 0.97}, kMask},
            {1.0, 0.99, 1.0, 0.99, 1.0, 0.99, 1.0, 0.98, 1.0, 0.98, 1.0, 0.97, 1.0}, {3, 2}}),
    [](const auto& info) { return info.param.name; });

TEST(OpacityPercent, RoundsHalvesToEvenAndReadsFileBytes) {
    struct Case {
        double opacity;
        int want;
    };
    // Ties round to even: 0.125 gives 12.5, which rounds to 12, and 0.375 gives 37.5, which rounds
    // to 38. 247/255 is about 96.86, which rounds to 97. NaN and values out of range give -1.
    const Case cases[] = {{0.99, 99}, {0.98, 98}, {0.97, 97},        {252 / 255.0, 99}, {249 / 255.0, 98},
                          {248 / 255.0, 97}, {247 / 255.0, 97}, {246 / 255.0, 96}, {0.125, 12},      {0.375, 38},
                          {0.625, 62},        {1.0, 100},        {0.0, 0}, {std::nan(""), -1}, {1e300, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opacity);
        Layer layer;
        layer.Opacity = c.opacity;
        EXPECT_EQ(OpacityPercent(layer), c.want);
    }
}

}  // namespace
}  // namespace pfg
