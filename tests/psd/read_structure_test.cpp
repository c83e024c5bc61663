/*
 * Tests for reading the PSD header, image resources and layer records. Each test builds a small
 * file with the test builder, sometimes overwrites bytes at fixed offsets, and loads it into a
 * LayeredDocument with layer loading on. A refused header must make both PsdProbe and the load
 * return false without throwing, and must leave the document as it was. Resources supply the DPI
 * and the metadata, and some resource shapes end the walk early. Records supply names, opacity,
 * visibility and masks. Sizes over the ceiling throw an Error of kind Limit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "document/layered_document.h"
#include "io/error.h"
#include "io/input_stream.h"
#include "preparation/opacity_markers.h"
#include "psd/psd_header.h"
#include "support/psd_test_builder.h"

namespace pfg {
namespace {

using test::Bytes;
using test::TestLayer;
using test::TestPsd;
using test::operator+;

// A 1x1 RGB document with a raw composite of one red pixel.
TestPsd FlatRgb() {
    TestPsd psd;
    // Planes in file order red, green, blue. The loaded row is stored blue first, which is why the
    // checks read the red value 200 at byte 2.
    psd.merged = test::RawComposite({{{200}}, {{100}}, {{50}}});
    return psd;
}

// Every plane, transparency included, holds value.
TestLayer RgbLayer(int top, int left, int h, int w, std::uint8_t value, const std::string& name = "L") {
    // Passes value a second time as the transparency plane's value, so every plane, alpha
    // included, is uniform.
    return test::RgbLayer(top, left, h, w, value, name, value);
}

TEST(PsdHeader, RefusedHeadersFailTheLoadQuietly) {
    struct Case { const char* name; std::size_t offset; Bytes bytes; };
    // Each case overwrites a valid file at the field's offset. "indexed at 16 bits" writes four
    // bytes at 22, covering both the depth field and the mode field at 24. The row and column
    // counts at 14 and 18 are four bytes wide, so those cases clear them whole.
    const Case cases[] = {
        {"signature", 0, {'8', 'B', 'P', 'X'}},
        {"version 3", 4, {0, 3}},
        {"65 channels", 12, {0, 65}},
        {"no channels", 12, {0, 0}},
        {"depth 32", 22, {0, 32}},
        {"depth 0", 22, {0, 0}},
        {"mode 10", 24, {0, 10}},
        // Pairings the reader has no pixels for: they once loaded as an empty
        // picture and reported success.
        {"no rows", 14, {0, 0, 0, 0}},
        {"no columns", 18, {0, 0, 0, 0}},
        {"mode 5", 24, {0, 5}},
        {"mode 6", 24, {0, 6}},
        {"bitmap at 8 bits", 24, {0, 0}},
        {"RGB at 1 bit", 22, {0, 1}},
        {"indexed at 16 bits", 22, {0, 16, 0, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = test::BuildPsd(FlatRgb());
        std::copy(c.bytes.begin(), c.bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(c.offset));
        // The probe must refuse exactly what the load refuses.
        EXPECT_FALSE(PsdProbe(std::span<const std::uint8_t>(file)));
        LayeredDocument doc;
        test::UseLayerLoad(doc);
        // A marker value that a partly done load would overwrite.
        doc.Params().Width = 777;
        // The load must return false rather than throw; an exception escaping here would fail the
        // test.
        EXPECT_FALSE(test::LoadPsdBytes(doc, file));
        // After a refused load the document keeps its single locked layer and its width of 777.
        EXPECT_EQ(doc.LayersCount(), 1);
        EXPECT_TRUE(doc.Layers(0).Locked);
        EXPECT_EQ(doc.Params().Width, 777);
    }
}

TEST(PsdHeader, ProbeRestoresTheStreamPosition) {
    Bytes file = test::BuildPsd(FlatRgb());
    // Three 0xEE bytes come before the PSD, so position 3 is the signature and position 0 is not.
    Bytes padded(file.size() + 3, 0xEE);
    std::copy(file.begin(), file.end(), padded.begin() + 3);
    MemoryInputStream stream(padded, "p");
    stream.Seek(3);
    EXPECT_TRUE(PsdProbe(stream));
    // Whether the probe succeeds or fails, the stream is left where it was.
    EXPECT_EQ(stream.Position(), 3u);
    stream.Seek(0);
    EXPECT_FALSE(PsdProbe(stream));
    EXPECT_EQ(stream.Position(), 0u);
    // The header fields end with the two-byte mode at offset 24, so 25 bytes are too few to probe.
    EXPECT_FALSE(PsdProbe(std::span<const std::uint8_t>(file).first(25)));
}

TEST(PsdResources, ResolutionAndTheStopRules) {
    // Resolution values are 16.16 fixed point: 72 × 65536 + 32768 is 72.5, which loads as a whole
    // 72 dpi.
    const Bytes res72_5 = test::Resource(1005, "", test::ResolutionData(72 * 65536 + 32768, 72 * 65536 + 32768));
    struct Case { const char* name; Bytes resources; int dpi; };
    // No resolution resource reads as 96 and a zero resolution reads as 300. Names of 3 and 4
    // characters test the padding of the Pascal name to an even length, since the 1005 resource
    // after them must still be found. A zero-size resource or a foreign signature ends the walk
    // before 1005 is reached, so the default of 96 stays.
    const Case cases[] = {
        {"none", {}, 96},
        {"72.5 dpi", res72_5, 72},
        {"zero dpi", test::Resource(1005, "", test::ResolutionData(0, 0)), 300},
        {"3-char name before", test::Resource(1000, "abc", {1, 2, 3}) + res72_5, 72},
        {"4-char name before", test::Resource(1000, "abcd", {1, 2}) + res72_5, 72},
        {"size 0 before", test::Resource(1000, "", {}) + res72_5, 96},
        {"foreign signature before", Bytes{'M', 'e', 'S', 'a', 0, 1, 0, 0} + res72_5, 96},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestPsd psd = FlatRgb();
        psd.resources = c.resources;
        LayeredDocument doc;
        test::UseLayerLoad(doc);
        ASSERT_TRUE(test::LoadPsdBytes(doc, test::BuildPsd(psd)));
        EXPECT_EQ(doc.Params().DpiX, c.dpi);
        EXPECT_EQ(doc.Params().DpiY, c.dpi);
        // The section end is honoured whatever stopped the walk: the composite is right.
        EXPECT_EQ(doc.Layers(0).Image.Row(0)[2], 200);
    }
}

TEST(PsdResources, MetadataIsCarriedAndClearedBetweenLoads) {
    TestPsd psd = FlatRgb();
    // Resources 1039, 1060 and 1028 hold the ICC profile, the XMP text and the IPTC data, as the
    // checks below show.
    psd.resources = test::Resource(1039, "", {1, 2, 3}) + test::Resource(1060, "", {'<', 'x', '>'}) +
                    test::Resource(1028, "", {0x1C, 2, 5, 0, 2, 'H', 'i'});
    LayeredDocument doc;
    test::UseLayerLoad(doc);
    ASSERT_TRUE(test::LoadPsdBytes(doc, test::BuildPsd(psd)));
    EXPECT_EQ(doc.Params().InputICCProfile, (Bytes{1, 2, 3}));
    EXPECT_EQ(doc.Params().XMP_Info, "<x>");
    ASSERT_EQ(doc.Params().IPTC_Info.Records().size(), 1u);
    // A second load of a file without these resources must clear them, not keep the previous
    // file's values.
    ASSERT_TRUE(test::LoadPsdBytes(doc, test::BuildPsd(FlatRgb())));
    EXPECT_TRUE(doc.Params().InputICCProfile.empty());
    EXPECT_TRUE(doc.Params().XMP_Info.empty());
    EXPECT_TRUE(doc.Params().IPTC_Info.Empty());
}

TEST(PsdLayerRecords, AttributesFromTheRecord) {
    TestPsd psd = FlatRgb();
    psd.negativeLayerCount = true;  // -3 reads three records
    // "abc" and "abcd" give name fields of odd and even length, so both paddings must land on the
    // next record's fields. "Caf\xE9" is a single byte Windows-1252 é, which must be loaded as
    // UTF-8.
    psd.layers = {RgbLayer(0, 0, 1, 1, 1, "abc"), RgbLayer(0, 0, 1, 1, 2, "abcd"),
                  RgbLayer(0, 0, 1, 1, 3, "Caf\xE9")};
    psd.layers[0].opacity = 252;
    psd.layers[0].flags = 0x08;
    psd.layers[0].clipping = 1;
    psd.layers[1].opacity = 249;
    psd.layers[1].flags = 0x02;
    psd.layers[2].opacity = 247;
    LayeredDocument doc;
    test::UseLayerLoad(doc);
    ASSERT_TRUE(test::LoadPsdBytes(doc, test::BuildPsd(psd)));
    ASSERT_EQ(doc.LayersCount(), 3);
    EXPECT_EQ(doc.Layers(0).Name, "abc");
    EXPECT_EQ(doc.Layers(1).Name, "abcd");
    EXPECT_EQ(doc.Layers(2).Name, "Caf\xC3\xA9");
    // The byte is kept as an exact fraction of 255.
    EXPECT_EQ(doc.Layers(0).Opacity, 252 / 255.0);
    EXPECT_EQ(OpacityPercent(doc.Layers(0)), 99);
    EXPECT_EQ(OpacityPercent(doc.Layers(1)), 98);
    EXPECT_EQ(OpacityPercent(doc.Layers(2)), 97);
    // Flag 0x02 hides a layer; flag 0x08 leaves it visible.
    EXPECT_TRUE(doc.Layers(0).Visible);
    EXPECT_FALSE(doc.Layers(1).Visible);
    // The record with clipping 1 loads with Cropped false, and the one left at the builder's
    // default loads with Cropped true.
    EXPECT_FALSE(doc.Layers(0).Cropped);
    EXPECT_TRUE(doc.Layers(1).Cropped);
    EXPECT_EQ(doc.Layers(2).Image.Row(0)[0], 3);
}

TEST(PsdLayerRecords, MaskDataOf20And36Bytes) {
    // Both mask data lengths must be accepted. The record after the mask ("Next") checks that the
    // loader skips by the declared length.
    for (std::size_t size : {20u, 36u}) {
        SCOPED_TRACE(size);
        TestPsd psd = FlatRgb();
        psd.rows = psd.columns = 4;
        psd.merged = test::RawComposite({test::Rows(4, 4, 0), test::Rows(4, 4, 0), test::Rows(4, 4, 0)});
        TestLayer layer = RgbLayer(0, 0, 4, 4, 10, "Frame");
        // Rectangle top 1, left 2, bottom 3, right 4, giving the 2 × 2 mask at x 2, y 1 checked
        // below.
        layer.maskData = test::MaskData(1, 2, 3, 4);
        layer.maskData.resize(size, 0);
        // Channel -2 carries the mask plane.
        layer.channels.push_back({-2, test::RawPlane(test::Rows(2, 2, 77))});
        psd.layers = {layer, RgbLayer(0, 0, 1, 1, 5, "Next")};
        LayeredDocument doc;
        test::UseLayerLoad(doc);
        ASSERT_TRUE(test::LoadPsdBytes(doc, test::BuildPsd(psd)));
        // The mask becomes its own layer right after its owner, so "Next" moves to index 2.
        ASSERT_EQ(doc.LayersCount(), 3);
        const Layer& mask = doc.Layers(1);
        EXPECT_TRUE(mask.IsMask);
        EXPECT_FALSE(mask.Visible);
        EXPECT_EQ(mask.PosX, 2);
        EXPECT_EQ(mask.PosY, 1);
        EXPECT_EQ(mask.Width(), 2);
        EXPECT_EQ(mask.Height(), 2);
        // A mask loads as a one-channel grey image.
        EXPECT_EQ(mask.Image.Format(), PixelFormat::pf8g);
        EXPECT_EQ(mask.Image.Row(1)[1], 77);
        EXPECT_EQ(doc.Layers(2).Name, "Next");
    }
}

TEST(PsdLayerRecords, LimitsAreCheckedBeforeAllocating) {
    // A mask rectangle beyond the ceiling costs nothing while no plane of it
    // is decoded (other readers take such files).
    struct Case {
        const char* name; std::uint16_t version; std::uint32_t columns; std::int32_t layerWidth;
        std::int32_t maskWidth; bool maskData; bool ok;
    };
    // At version 1 a canvas or layer 30001 wide is refused; at version 2 the canvas passes and
    // only 300001 is refused. A mask 40001 wide is accepted until it has a plane to decode.
    const Case cases[] = {
        {"v1 canvas 30001", 1, 30001, 1, 0, false, false},
        {"v1 layer 30001 wide", 1, 1, 30001, 0, false, false},
        {"v2 canvas 30001", 2, 30001, 1, 0, false, true},
        {"v2 layer 300001 wide", 2, 1, 300001, 0, false, false},
        {"v1 mask 40001 wide without data", 1, 1, 1, 40001, false, true},
        {"v1 mask 40001 wide with data", 1, 1, 1, 40001, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestPsd psd;
        psd.version = c.version;
        psd.columns = c.columns;
        psd.merged = test::RawComposite({test::Rows(static_cast<int>(c.columns), 1, 0), test::Rows(static_cast<int>(c.columns), 1, 0),
                                         test::Rows(static_cast<int>(c.columns), 1, 0)});
        TestLayer layer = RgbLayer(0, 0, 1, 1, 1);
        // With left at 0, the layer's width equals right.
        layer.right = c.layerWidth;  // the channel data stays tiny: the check comes first
        // Left -20000 and right 20001 make the mask 40001 wide while its height stays 1.
        if (c.maskWidth > 0) layer.maskData = test::MaskData(0, -20000, 1, c.maskWidth - 20000);
        // Compression 0 (raw). Its rows are never read, because the limit is checked before any
        // allocation.
        if (c.maskData) layer.channels.push_back({-2, {0, 0}});  // raw; its rows would follow
        psd.layers = {layer};
        LayeredDocument doc;
        test::UseLayerLoad(doc);
        if (c.ok) {
            // Accepted cases must not throw; whether the load returns true is not checked.
            EXPECT_NO_THROW(test::LoadPsdBytes(doc, test::BuildPsd(psd)));
            continue;
        }
        try {
            test::LoadPsdBytes(doc, test::BuildPsd(psd));
            // Reached only if the load returned without throwing.
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.Kind(), ErrorKind::Limit);
            // The message must name the input, here test.psd.
            EXPECT_NE(std::string(e.what()).find("test.psd"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace pfg
