// Layers shaped by a vector mask, from small files built here: the path is
// filled with anti-aliased edges and multiplies the layer's transparency, and
// a resave keeps the block's bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "document/layered_document.h"
#include "imaging/layer_drawing.h"
#include "io/input_stream.h"
#include "io/output_stream.h"
#include "psd/psd_loader.h"
#include "psd/psd_saver.h"
#include "support/psd_test_builder.h"

namespace pfg {
namespace {

using test::Bytes;
using test::BeWriter;
using test::TestLayer;
using test::operator+;

constexpr int kSide = 8;  // the canvas is kSide x kSide

struct Corner {
    double x, y;  // pixels of the canvas
};

struct Subpath {
    std::vector<Corner> corners;
    std::int16_t operation = 1;  // 0 exclude, 1 combine, 2 subtract, 3 intersect, -1 continues
};

BeWriter& Record(BeWriter& w, std::uint16_t selector, const Bytes& body) {
    Bytes record = body;
    record.resize(24, 0);
    w.U16(selector).Append(record);
    return w;
}

Bytes Fixed(double fraction) {
    BeWriter w;
    w.U32(static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(fraction * 16777216.0))));
    return w.Data();
}

// A straight-edged corner: both control points on the anchor, y first.
Bytes Knot(const Corner& c) {
    const Bytes point = Fixed(c.y / kSide) + Fixed(c.x / kSide);
    return point + point + point;
}

// Version 3, the flags (1 inverted, 4 disabled), the fill rule and initial
// fill records, then each subpath's length record and knots; padded to a
// multiple of 4 as Photoshop pads it.
Bytes VectorMaskData(std::uint32_t flags, bool startsFilled, const std::vector<Subpath>& subpaths) {
    BeWriter w;
    w.U32(3).U32(flags);
    Record(w, 6, {});
    Record(w, 8, {0, static_cast<std::uint8_t>(startsFilled ? 1 : 0)});
    for (const Subpath& s : subpaths) {
        BeWriter length;
        length.U16(static_cast<std::uint16_t>(s.corners.size())).U16(static_cast<std::uint16_t>(s.operation));
        Record(w, 0, length.Data());
        for (const Corner& c : s.corners) Record(w, 2, Knot(c));
    }
    while (w.Data().size() % 4 != 0) w.U8(0);
    return w.Data();
}

Subpath Rectangle(double x0, double y0, double x1, double y1, std::int16_t operation = 1) {
    return {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, operation};
}

// A black opaque layer over the whole canvas, shaped by the block; drawn over white.
struct VectorCase {
    const char* name;
    Bytes block;
    Bytes maskData;  // layer mask data after its length
    std::vector<test::TestChannel> extraChannels;
    std::vector<std::pair<int, int>> at;  // pixels to look at
    std::vector<int> want;                // their grey values, 255 - coverage x 255
};

TestLayer ShapedLayer(const VectorCase& c) {
    TestLayer layer = test::RgbLayer(0, 0, kSide, kSide, 0, "shape", 255);
    layer.taggedBlocks = test::TaggedBlock("vmsk", c.block);
    layer.maskData = c.maskData;
    for (const auto& channel : c.extraChannels) layer.channels.push_back(channel);
    return layer;
}

Bytes CaseFile(const VectorCase& c) { return test::BuildPsd(test::RgbDocument(kSide, kSide, {ShapedLayer(c)})); }

void PrintTo(const VectorCase& c, std::ostream* os) { *os << c.name; }

class VectorMaskDrawing : public ::testing::TestWithParam<VectorCase> {};

TEST_P(VectorMaskDrawing, GivesTheEditorsPixels) {
    const VectorCase& c = GetParam();
    LayeredDocument doc;
    test::UseLayerLoad(doc);
    ASSERT_TRUE(test::LoadPsdBytes(doc, CaseFile(c)));
    doc.Background = RgbColor{255, 255, 255};
    const LayerImage picture = DrawLayers(doc);
    for (std::size_t i = 0; i < c.at.size(); ++i) {
        const auto [x, y] = c.at[i];
        SCOPED_TRACE("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")");
        const std::uint8_t* bgr = picture.Row(y) + 3 * x;
        EXPECT_NEAR(bgr[0], c.want[i], 1);
        EXPECT_EQ(bgr[0], bgr[1]);
        EXPECT_EQ(bgr[1], bgr[2]);
    }
    // The shaped layer is layer 0 and covers the page: a flatten, which may
    // take layer 0's own pixels as the picture, must still apply the path.
    LayeredDocument flat;
    test::UseLayerLoad(flat);
    ASSERT_TRUE(test::LoadPsdBytes(flat, CaseFile(c)));
    flat.Background = RgbColor{255, 255, 255};
    EXPECT_EQ(DrawLayersTakingBase(flat, DocumentPage(flat)).Pixels(), picture.Pixels());
}

// Density 128 of the vector mask, in the mask parameters of a record with no
// user mask: an empty rectangle, flag bit 4, then the real fields.
Bytes VectorDensity(std::uint8_t density) {
    BeWriter w;
    w.U32(0).U32(0).U32(0).U32(0).U8(0).U8(0x10);
    w.U8(0).U8(0).U32(0).U32(0).U32(0).U32(0);
    w.U8(0x04).U8(density).U16(0);
    return w.Data();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VectorMaskDrawing,
    ::testing::Values(
        VectorCase{"rectangle", VectorMaskData(0, false, {Rectangle(2, 2, 6, 6)}), {}, {},
                   {{3, 3}, {5, 5}, {1, 1}, {6, 6}, {2, 6}},
                   {0, 0, 255, 255, 255}},
        // Edges through the middle of pixels cover half of each; the
        // diagonal x + y = 8 halves the pixels it crosses corner to corner.
        VectorCase{"halfPixelEdges", VectorMaskData(0, false, {Rectangle(2.5, 2, 6, 5.5)}), {}, {},
                   {{2, 3}, {3, 3}, {4, 5}, {2, 5}},
                   {128, 0, 128, 191}},
        VectorCase{"triangleAntiAliased", VectorMaskData(0, false, {{{{0, 0}, {8, 0}, {0, 8}}, 1}}), {}, {},
                   {{1, 1}, {3, 4}, {4, 3}, {6, 6}, {0, 7}},
                   {0, 128, 128, 255, 128}},
        VectorCase{"inverted", VectorMaskData(1, false, {Rectangle(2, 2, 6, 6)}), {}, {},
                   {{3, 3}, {1, 1}},
                   {255, 0}},
        VectorCase{"disabledHidesNothing", VectorMaskData(4, false, {Rectangle(2, 2, 6, 6)}), {}, {},
                   {{3, 3}, {1, 1}},
                   {0, 0}},
        VectorCase{"startsFilledWithoutSubpaths", VectorMaskData(0, true, {}), {}, {},
                   {{0, 0}, {7, 7}},
                   {0, 0}},
        VectorCase{"startsFilledMinusRectangle", VectorMaskData(0, true, {Rectangle(2, 2, 6, 6, 2)}), {}, {},
                   {{3, 3}, {1, 1}},
                   {255, 0}},
        VectorCase{"intersection", VectorMaskData(0, true, {Rectangle(0, 0, 5, 5, 3), Rectangle(3, 3, 8, 8, 3)}), {},
                   {},
                   {{4, 4}, {1, 1}, {6, 6}},
                   {0, 255, 255}},
        // A hole made by a second subpath of the same component, drawn the
        // other way round.
        VectorCase{"holeInComponent",
                   VectorMaskData(0, false, {Rectangle(1, 1, 7, 7), {{{3, 3}, {3, 5}, {5, 5}, {5, 3}}, -1}}), {}, {},
                   {{2, 2}, {4, 4}},
                   {0, 255}},
        // Outside the path a density of 128 still shows 127/255 of the layer.
        VectorCase{"density", VectorMaskData(0, false, {Rectangle(2, 2, 6, 6)}), VectorDensity(128), {},
                   {{3, 3}, {1, 1}},
                   {0, 128}},
        // Channel -2 flagged as the editor's rendering of the vector mask is
        // not a user mask: here it would hide everything.
        VectorCase{"renderedMaskChannelIgnored", VectorMaskData(0, false, {Rectangle(2, 2, 6, 6)}),
                   test::MaskData(0, 0, kSide, kSide, 0, 0x08),
                   {{-2, test::RawPlane(test::Rows(kSide, kSide, 0))}},
                   {{3, 3}, {1, 1}},
                   {0, 255}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VectorMaskReading, KnotCountBeyondTheBlockReadsTheKnotsThereAre) {
    BeWriter w;
    w.U32(3).U32(0);
    Record(w, 0, {0xFF, 0xFF, 0, 1});
    Record(w, 2, Knot({1, 1}));
    VectorCase c{"", w.Data(), {}, {}, {}, {}};
    LayeredDocument doc;
    test::UseLayerLoad(doc);
    ASSERT_TRUE(test::LoadPsdBytes(doc, CaseFile(c)));
    ASSERT_TRUE(doc.Layers(0).Vector);
    ASSERT_EQ(doc.Layers(0).Vector->Subpaths.size(), 1u);
    EXPECT_EQ(doc.Layers(0).Vector->Subpaths[0].knots.size(), 1u);
}

TEST(VectorMaskReading, BlockTooShortForItsFlagsLeavesTheLayerUnshaped) {
    VectorCase c{"", {0, 0, 0, 3}, {}, {}, {}, {}};
    LayeredDocument doc;
    test::UseLayerLoad(doc);
    ASSERT_TRUE(test::LoadPsdBytes(doc, CaseFile(c)));
    EXPECT_FALSE(doc.Layers(0).Vector);
}

TEST(VectorMaskResave, KeepsTheBlockAndTheDrawing) {
    const VectorCase c{"", VectorMaskData(0, false, {Rectangle(2.5, 2, 6, 5.5)}), VectorDensity(200), {}, {}, {}};
    LayeredDocument doc;
    test::UseLayerLoad(doc);
    ASSERT_TRUE(test::LoadPsdBytes(doc, CaseFile(c)));
    MemoryOutputStream out;
    SaveToStreamPSD(doc, out);
    LayeredDocument back;
    test::UseLayerLoad(back);
    MemoryInputStream in(out.Data(), "resaved.psd");
    ASSERT_TRUE(LoadFromStreamPSD(back, in));
    ASSERT_TRUE(back.Layers(0).Vector);
    EXPECT_EQ(back.Layers(0).Vector->BlockKey, "vmsk");
    EXPECT_EQ(back.Layers(0).Vector->BlockBytes, c.block);
    EXPECT_EQ(back.Layers(0).Vector->Density, 200);
    doc.Background = back.Background = RgbColor{255, 255, 255};
    const LayerImage before = DrawLayers(doc);
    const LayerImage after = DrawLayers(back);
    for (int y = 0; y < kSide; ++y) {
        EXPECT_TRUE(std::equal(before.Row(y), before.Row(y) + 3 * kSide, after.Row(y))) << "row " << y;
    }
}

}  // namespace
}  // namespace pfg
