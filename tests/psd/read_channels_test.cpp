/*
 * Builds small PSD files in memory with the test builder and checks how the loader turns each
 * layer's channels into pixel planes. The tests cover channel ids for colour, transparency and
 * mask, byte order within pixels, sample depth, colour modes, compressions, threaded decoding and
 * single-layer selection. Canvas supplies a zero-filled composite of the right shape. Layer2x2 and
 * Raw make a 2 by 2 layer whose channels are raw planes of one value. Load builds the file, loads
 * it with native pixel formats on or off, and returns the document. A final group feeds short
 * vectors straight to UnpackBits.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/layered_document.h"
#include "io/error.h"
#include "psd/psd_packbits.h"
#include "support/psd_test_builder.h"

namespace pfg {
namespace {

using test::Bytes;
using test::TestChannel;
using test::TestLayer;
using test::TestPsd;
using test::operator+;

// Composite rows are w * depth / 8 bytes wide, so a 2-wide 16-bit canvas has 4-byte rows, and
// every byte is zero. The defaults are mode 3 (RGB), depth 8 and three channels.
TestPsd Canvas(int w, int h, std::uint16_t mode = 3, std::uint16_t depth = 8, std::uint16_t channels = 3) {
    TestPsd psd;
    psd.columns = static_cast<std::uint32_t>(w);
    psd.rows = static_cast<std::uint32_t>(h);
    psd.mode = mode;
    psd.depth = depth;
    psd.channels = channels;
    std::vector<std::vector<Bytes>> planes(channels, test::Rows(w * depth / 8, h, 0));
    psd.merged = test::RawComposite(planes);
    return psd;
}

// Only bottom and right are set, so the rectangle runs from the builder's default top-left corner
// to (2, 2).
TestLayer Layer2x2(const std::vector<TestChannel>& channels, const std::string& name = "L") {
    TestLayer layer;
    layer.bottom = 2;
    layer.right = 2;
    layer.name = name;
    layer.channels = channels;
    return layer;
}

// w counts bytes per row, not pixels, so a 16-bit plane needs twice the pixel width, as in the
// compression test.
TestChannel Raw(std::int16_t id, std::uint8_t value, int w = 2, int h = 2) {
    return {id, test::RawPlane(test::Rows(w, h, value))};
}

// EXPECT_TRUE only records a failed load. The document is still returned, so the later assertions
// report what was decoded.
LayeredDocument Load(const TestPsd& psd, bool native = false) {
    LayeredDocument doc;
    test::UseLayerLoad(doc);
    doc.Params().IsNativePixelFormat = native;
    EXPECT_TRUE(test::LoadPsdBytes(doc, test::BuildPsd(psd)));
    return doc;
}

// Reads two bytes in host order. Decoded 16-bit samples are stored that way, so the file's
// big-endian 0x12 0x34 must read back as 0x1234.
std::uint16_t Native16(const std::uint8_t* p) {
    std::uint16_t v = 0;
    std::memcpy(&v, p, 2);
    return v;
}

TEST(PsdChannels, RgbWithTransparencyAndMask) {
    TestPsd psd = Canvas(2, 2);
    // Channel -1 is transparency, 0 to 2 are red, green and blue, and -2 is a 1 by 1 user mask
    // whose rectangle comes from maskData.
    TestLayer layer = Layer2x2({Raw(-1, 128), Raw(0, 10), Raw(1, 20), Raw(2, 30), Raw(-2, 200, 1, 1)});
    layer.maskData = test::MaskData(1, 1, 2, 2);
    psd.layers = {layer};
    const LayeredDocument doc = Load(psd);
    ASSERT_EQ(doc.LayersCount(), 2);
    const LayerImage& image = doc.Layers(0).Image;
    ASSERT_EQ(image.Format(), PixelFormat::pf24RGB);
    // Pixel (1, 1) occupies bytes 3 to 5 of row 1. With red 10, green 20 and blue 30 they hold 30,
    // 20, 10.
    EXPECT_EQ(image.Row(1)[3], 30);  // blue first
    EXPECT_EQ(image.Row(1)[4], 20);
    EXPECT_EQ(image.Row(1)[5], 10);
    ASSERT_TRUE(image.HasAlpha());
    EXPECT_EQ(image.AlphaOrNull()->Row(1)[1], 128);
    // A transparency of 128 everywhere means the alpha is not full.
    EXPECT_FALSE(image.AlphaOrNull()->Full());
    EXPECT_TRUE(doc.Layers(1).IsMask);
    EXPECT_EQ(doc.Layers(1).Image.Row(0)[0], 200);
}

TEST(PsdChannels, EveryPlaneIsReadFromItsOwnOffset) {
    // Unknown ids (-3, a fourth colour id in RGB), a mask listed first and a
    // channel one byte longer than its rows must not disturb the planes after them.
    Bytes longRed = test::RawPlane(test::Rows(2, 2, 11));
    longRed.push_back(0xFF);
    // The planes are -2 (the mask), -3 (unknown), the long red plane, 3 (a fourth colour id that
    // RGB does not use), then green and blue. Every plane after an odd one must still start at its
    // own offset.
    TestLayer first = Layer2x2({Raw(-2, 99, 1, 1), Raw(-3, 5), {0, longRed}, Raw(3, 6), Raw(1, 22), Raw(2, 33)});
    first.maskData = test::MaskData(0, 0, 1, 1);
    const TestLayer second = Layer2x2({Raw(0, 44), Raw(1, 55), Raw(2, 66)}, "second");
    TestPsd psd = Canvas(2, 2);
    psd.layers = {first, second};
    const LayeredDocument doc = Load(psd);
    ASSERT_EQ(doc.LayersCount(), 3);
    EXPECT_FALSE(doc.Layers(0).IsMask);
    // Byte 0 of pixel 0 is blue (33) and byte 2 is red (11). The red value shows that the extra
    // byte did not shift anything, and the values 5 and 6 from ids -3 and 3 appear nowhere.
    EXPECT_EQ(doc.Layers(0).Image.Row(1)[0], 33);
    EXPECT_EQ(doc.Layers(0).Image.Row(1)[2], 11);
    EXPECT_TRUE(doc.Layers(1).IsMask);  // directly above its owner although listed first
    EXPECT_EQ(doc.Layers(1).Image.Row(0)[0], 99);
    EXPECT_EQ(doc.Layers(2).Name, "second");
    EXPECT_EQ(doc.Layers(2).Image.Row(0)[2], 44);
}

// A load on several threads: the layers of the load on one, and of planes
// that cannot be decoded, the first in list order is the one raised.
TEST(PsdChannels, ThreadsDecodeTheSameLayersAndRaiseTheFirstFailure) {
    // Two rows claiming 90 bytes each in a channel of a few bytes.
    const TestChannel broken{1, Bytes{0, 1, 0, 90, 0, 90, 0x01, 7, 7}};
    // Six layers, each with a transparency plane and a mask, decode to 12 document layers. Layers
    // 3 and 5 get the broken green plane.
    std::vector<TestLayer> layers;
    for (int i = 0; i < 6; ++i) {
        const auto v = static_cast<std::uint8_t>(10 * i);
        const bool bad = i == 3 || i == 5;
        layers.push_back(Layer2x2({Raw(-1, v), Raw(0, v), bad ? broken : Raw(1, v), Raw(2, v), Raw(-2, v, 1, 1)},
                                  "L" + std::to_string(i)));
        layers.back().maskData = test::MaskData(0, 0, 1, 1);
    }
    TestPsd good = Canvas(2, 2);
    good.layers = layers;
    // The good file swaps valid green planes into both broken layers, so it loads completely.
    good.layers[3].channels[2] = Raw(1, 30);
    good.layers[5].channels[2] = Raw(1, 50);
    TestPsd bad = Canvas(2, 2);
    bad.layers = layers;
    const auto load = [](const TestPsd& psd, int threads) {
        LayeredDocument doc;
        test::UseLayerLoad(doc);
        doc.Params().PSD_Threads = threads;
        test::LoadPsdBytes(doc, test::BuildPsd(psd));
        return doc;
    };
    // thirdOnly repairs layer 5, so its failure can only be layer 3. If its place matches bad's,
    // bad raised the earlier of its two failures.
    TestPsd thirdOnly = bad;
    thirdOnly.layers[5].channels[2] = Raw(1, 50);
    const auto failure = [&](int threads, const TestPsd& psd) {
        try {
            load(psd, threads);
        } catch (const Error& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    const LayeredDocument one = load(good, 1);
    ASSERT_EQ(one.LayersCount(), 12);
    const std::string firstFailure = failure(1, bad);
    // The bytes left in the file differ with its size; the place is the third layer's.
    const auto place = [](const std::string& text) { return text.substr(0, text.rfind(", ")); };
    EXPECT_EQ(place(firstFailure), place(failure(1, thirdOnly)));
    EXPECT_NE(firstFailure, "no error");
    // Thread counts of 2, 3 and 16 (more threads than layers) must give the same layers, pixels,
    // alpha and opacity offsets, and the same first failure text as one thread.
    for (int threads : {2, 3, 16}) {
        SCOPED_TRACE(threads);
        const LayeredDocument many = load(good, threads);
        ASSERT_EQ(many.LayersCount(), one.LayersCount());
        for (int i = 0; i < one.LayersCount(); ++i) {
            EXPECT_EQ(many.Layers(i).Name, one.Layers(i).Name);
            EXPECT_EQ(many.Layers(i).IsMask, one.Layers(i).IsMask);
            EXPECT_EQ(many.Layers(i).Image.Pixels(), one.Layers(i).Image.Pixels());
            EXPECT_EQ(many.Layers(i).Image.HasAlpha(), one.Layers(i).Image.HasAlpha());
            if (one.Layers(i).Image.HasAlpha()) {
                EXPECT_EQ(many.Layers(i).Image.AlphaOrNull()->Data(), one.Layers(i).Image.AlphaOrNull()->Data());
            }
            EXPECT_EQ(many.Layers(i).OpacityByteOffset, one.Layers(i).OpacityByteOffset);
        }
        EXPECT_EQ(failure(threads, bad), firstFailure);
    }
}

// The loader keeps neither the adjustment layer (an empty rectangle) nor the group divider, and
// the adjustment's mask goes with it. Only base and top remain.
TEST(PsdChannels, LayersWithoutPixelsGoWithTheirMasks) {
    TestLayer base = Layer2x2({Raw(0, 1), Raw(1, 1), Raw(2, 1)}, "base");
    TestLayer adjustment;  // empty rectangle with a user mask
    adjustment.name = "Curves";
    adjustment.maskData = test::MaskData(0, 0, 2, 2);
    // Channel 0 is the two-byte compression code and nothing more, since an empty rectangle has no
    // rows.
    adjustment.channels = {{0, {0, 0}}, {-2, test::RawPlane(test::Rows(2, 2, 255))}};
    TestLayer divider;
    divider.name = "</Layer group>";
    divider.channels = {{-1, {0, 1}}, {0, {0, 1}}};  // PackBits code, no rows
    TestPsd psd = Canvas(2, 2);
    psd.layers = {base, adjustment, divider, Layer2x2({Raw(0, 9), Raw(1, 9), Raw(2, 9)}, "top")};
    const LayeredDocument doc = Load(psd);
    ASSERT_EQ(doc.LayersCount(), 2);
    EXPECT_EQ(doc.Layers(0).Name, "base");
    EXPECT_EQ(doc.Layers(1).Name, "top");
    // The top layer must not be taken as the dropped adjustment's mask.
    EXPECT_FALSE(doc.Layers(1).IsMask);
}

// The big-endian sample 0x1234 fills every 16-bit plane. The mask is a single 16-bit sample,
// 0xABCD.
TEST(PsdChannels, SixteenBitSamples) {
    const Bytes sample{0x12, 0x34, 0x12, 0x34};
    const std::vector<Bytes> rows{sample, sample};
    const Bytes maskSample{0xAB, 0xCD};
    TestLayer layer = Layer2x2({{0, test::RawPlane(rows)}, {1, test::RawPlane(rows)}, {2, test::RawPlane(rows)},
                                {-1, test::RawPlane({sample, sample})}, {-2, test::RawPlane({maskSample})}});
    layer.maskData = test::MaskData(0, 0, 1, 1);
    TestPsd psd = Canvas(2, 2, 3, 16);
    psd.layers = {layer};
    {
        const LayeredDocument doc = Load(psd, true);
        const LayerImage& image = doc.Layers(0).Image;
        ASSERT_EQ(image.Format(), PixelFormat::pf48RGB);
        // Row(1) + 6 is the first 16-bit sample of pixel 1 in row 1. All three colour planes hold
        // the same value, so the colour order does not matter here.
        EXPECT_EQ(Native16(image.Row(1) + 6), 0x1234);
        // In native mode the 16-bit transparency is narrowed to its high byte, 0x12.
        EXPECT_EQ(image.AlphaOrNull()->Row(0)[0], 0x12);
        EXPECT_EQ(doc.Layers(1).Image.Row(0)[0], 0xAB);  // 16-bit mask narrowed by its high byte
    }
    // Without native formats the layer becomes 24-bit RGB that keeps the high byte 0x12 of each
    // sample.
    const LayeredDocument doc = Load(psd);
    EXPECT_EQ(doc.Layers(0).Image.Format(), PixelFormat::pf24RGB);
    EXPECT_EQ(doc.Layers(0).Image.Row(0)[0], 0x12);
}

// The mode numbers follow the PSD format: 9 Lab, 4 CMYK, 1 grayscale, 7 multichannel and 8
// duotone. Each case gives the native format, the first pixel's bytes and whether alpha is
// expected.
TEST(PsdChannels, ModesAndTheirPixelFormats) {
    struct Case {
        const char* name; std::uint16_t mode; std::uint16_t depth; std::vector<TestChannel> channels;
        PixelFormat native; Bytes firstPixel; bool alpha;
    };
    const Bytes s16{0x80, 0x00, 0x80, 0x00};
    // In Lab, a and b come out shifted by 128: a = 128 becomes 0 and b = 0 becomes 0x80. The
    // multichannel 16-bit case expects the sample 0x8000 as bytes 00 80, low byte first.
    const Case cases[] = {
        {"Lab", 9, 8, {Raw(0, 50), Raw(1, 128), Raw(2, 0)}, PixelFormat::pfCIELab, {50, 0, 0x80}, false},
        {"CMYK", 4, 8, {Raw(-1, 7), Raw(0, 1), Raw(1, 2), Raw(2, 3), Raw(3, 4)}, PixelFormat::pfCMYK, {1, 2, 3, 4}, true},
        {"gray", 1, 8, {Raw(0, 90), Raw(-1, 5)}, PixelFormat::pf8g, {90}, true},
        // A layer's transparency is channel -1 alone; id 1 is skipped.
        {"gray with id 1", 1, 8, {Raw(0, 90), Raw(1, 5)}, PixelFormat::pf8g, {90}, false},
        {"multichannel 8", 7, 8, {Raw(0, 90), Raw(1, 5)}, PixelFormat::pf8g, {90}, false},
        {"duotone", 8, 8, {Raw(0, 91)}, PixelFormat::pf8g, {91}, false},
        {"multichannel 16", 7, 16, {{0, test::RawPlane({s16, s16})}}, PixelFormat::pf16g, {0x00, 0x80}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The composite always has a single channel. Only the layer's channels change from case to
        // case.
        TestPsd psd = Canvas(2, 2, c.mode, c.depth, 1);
        psd.layers = {Layer2x2(c.channels)};
        const LayeredDocument native = Load(psd, true);
        ASSERT_EQ(native.LayersCount(), 1);
        const LayerImage& image = native.Layers(0).Image;
        ASSERT_EQ(image.Format(), c.native);
        EXPECT_EQ(Bytes(image.Row(0), image.Row(0) + c.firstPixel.size()), c.firstPixel);
        EXPECT_EQ(image.HasAlpha(), c.alpha);
        // Without native formats every mode converts to 24-bit RGB, and the alpha decision stays
        // the same.
        const LayeredDocument converted = Load(psd);
        EXPECT_EQ(converted.Layers(0).Image.Format(), PixelFormat::pf24RGB);
        EXPECT_EQ(converted.Layers(0).Image.HasAlpha(), c.alpha);
    }
}

TEST(PsdChannels, IndexedPaletteAndTransparentIndex) {
    // The 768-byte table holds three 256-entry planes: red i, green 1 and blue 2. Entry 6 is
    // therefore (6, 1, 2).
    Bytes table(768);
    for (int i = 0; i < 256; ++i) {
        table[i] = static_cast<std::uint8_t>(i);
        table[256 + i] = 1;
        table[512 + i] = 2;
    }
    const std::vector<Bytes> indices{{5, 6}, {7, 5}};
    struct Case { const char* name; Bytes colorModeData; Bytes resources; RgbColor entry6; bool alpha; };
    // Resource 1047 names index 5 as transparent. With no table, or with a table that is not 768
    // bytes, the palette falls back to a grey ramp, where entry 6 is (6, 6, 6).
    const Case cases[] = {
        {"table and 1047", table, test::Resource(1047, "", {0, 5}), {6, 1, 2}, true},
        {"table only", table, {}, {6, 1, 2}, false},
        {"no table: grey ramp", {}, {}, {6, 6, 6}, false},
        {"odd table length: grey ramp", Bytes(10, 1), {}, {6, 6, 6}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestPsd psd;
        psd.columns = psd.rows = 2;
        psd.mode = 2;
        psd.channels = 1;
        psd.colorModeData = c.colorModeData;
        psd.resources = c.resources;
        psd.merged = test::RawComposite({indices});
        const LayeredDocument doc = Load(psd, true);
        const LayerImage& image = doc.Layers(0).Image;
        ASSERT_EQ(image.Format(), PixelFormat::pf8p);
        EXPECT_EQ(image.GetPalette()[6], c.entry6);
        EXPECT_EQ(image.Row(1)[0], 7);
        ASSERT_EQ(image.HasAlpha(), c.alpha);
        // The indices are 5 6 / 7 5, so pixels (0, 0) and (1, 1) get alpha 0 and pixel (0, 1) gets
        // 255.
        if (c.alpha) {
            EXPECT_EQ(image.AlphaOrNull()->Row(0)[0], 0);
            EXPECT_EQ(image.AlphaOrNull()->Row(0)[1], 255);
            EXPECT_EQ(image.AlphaOrNull()->Row(1)[1], 0);
        }
    }
}

// A flat RGB file gets a transparency plane from a fourth channel. A fifth channel still yields
// one layer.
TEST(PsdChannels, FlatRgbTransparencyChannel) {
    for (std::uint16_t channels : {3, 4, 5}) {
        SCOPED_TRACE(channels);
        TestPsd psd = Canvas(2, 2, 3, 8, channels);
        const LayeredDocument doc = Load(psd);
        EXPECT_EQ(doc.LayersCount(), 1);
        EXPECT_EQ(doc.Layers(0).Image.HasAlpha(), channels >= 4);
    }
}

// The same gray rows go through each compression, at depth 8 and 16. Every variant must decode to
// the same samples.
TEST(PsdChannels, CompressionsDecodeTheSameRows) {
    const std::vector<Bytes> rows8{{1, 2, 250}, {9, 8, 7}};
    const std::vector<Bytes> rows16{{0x01, 0x02, 0xFF, 0x00, 0x00, 0x10}, {0x90, 0x00, 0x10, 0x00, 0x80, 0x01}};
    struct Case { const char* name; std::uint16_t depth; std::vector<Bytes> rows; Bytes plane; };
    const Case cases[] = {
        {"raw", 8, rows8, test::RawPlane(rows8)},
        {"PackBits", 8, rows8, test::PackBitsPlane(rows8)},
        {"zip", 8, rows8, test::ZipPlane(rows8, false, 8)},
        {"zip predicted", 8, rows8, test::ZipPlane(rows8, true, 8)},
        {"zip 16", 16, rows16, test::ZipPlane(rows16, false, 16)},
        {"zip predicted 16", 16, rows16, test::ZipPlane(rows16, true, 16)},
        {"PackBits 16", 16, rows16, test::PackBitsPlane(rows16)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestPsd psd = Canvas(3, 2, 1, c.depth, 1);
        TestLayer layer;
        layer.bottom = 2;
        layer.right = 3;
        // The transparency plane is 3 * depth / 8 bytes wide because Raw counts bytes, not pixels.
        layer.channels = {{0, c.plane}, Raw(-1, 255, 3 * c.depth / 8, 2)};
        psd.layers = {layer};
        const LayeredDocument doc = Load(psd, true);
        ASSERT_EQ(doc.LayersCount(), 1);
        const LayerImage& image = doc.Layers(0).Image;
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                const Bytes& r = c.rows[static_cast<std::size_t>(y)];
                // A 16-bit sample is big-endian in the rows: in row 0, x = 1 reads 0xFF 0x00 as
                // 0xFF00, and this is compared with the native-order value.
                const unsigned want = c.depth == 16 ? (r[2 * x] << 8 | r[2 * x + 1]) : r[x];
                const unsigned got = c.depth == 16 ? Native16(image.Row(y) + 2 * x) : image.Row(y)[x];
                EXPECT_EQ(got, want) << "x " << x << " y " << y;
            }
        }
    }
}

// In 16-bit files the layer records are placed in the Lr16 block instead of the usual layer
// section, for both versions 1 and 2.
TEST(PsdChannels, LayersOfSixteenBitFilesInLr16) {
    for (std::uint16_t version : {1, 2}) {
        SCOPED_TRACE(version);
        const Bytes s{0x40, 0x00, 0x40, 0x00};
        TestPsd psd = Canvas(2, 2, 3, 16);
        psd.version = version;
        psd.layersInLr16 = true;
        // The PackBits plane is built with the version-2 flag only when the file itself is version
        // 2.
        psd.layers = {Layer2x2({{0, test::PackBitsPlane({s, s}, version == 2)},
                                {1, test::ZipPlane({s, s}, true, 16)},
                                {2, test::RawPlane({s, s})}}, "from Lr16")};
        const LayeredDocument doc = Load(psd);
        ASSERT_EQ(doc.LayersCount(), 1);
        EXPECT_EQ(doc.Layers(0).Name, "from Lr16");
        // Row(1)[3] is the first byte of pixel 1 after conversion to 8 bits: the high byte 0x40.
        EXPECT_EQ(doc.Layers(0).Image.Row(1)[3], 0x40);
    }
}

// With PSD_SelectLayer set, only the named layer loads. Its value 20 must come from its own
// planes, not from the composite's 1.
TEST(PsdChannels, SelectLayerDecodesOnlyThatLayer) {
    TestPsd psd = Canvas(2, 2);
    psd.merged = test::RawComposite({test::Rows(2, 2, 1), test::Rows(2, 2, 1), test::Rows(2, 2, 1)});
    psd.layers = {Layer2x2({Raw(0, 10), Raw(1, 10), Raw(2, 10)}, "one"),
                  Layer2x2({Raw(0, 20), Raw(1, 20), Raw(2, 20)}, "two"),
                  Layer2x2({Raw(0, 30), Raw(1, 30), Raw(2, 30)}, "three")};
    LayeredDocument doc;
    test::UseLayerLoad(doc);
    doc.Params().PSD_SelectLayer = "two";
    ASSERT_TRUE(test::LoadPsdBytes(doc, test::BuildPsd(psd)));
    ASSERT_EQ(doc.LayersCount(), 1);
    EXPECT_EQ(doc.Layers(0).Name, "two");
    EXPECT_EQ(doc.Layers(0).Image.Row(0)[0], 20);
}

// 0xFE repeats the next byte three times, 0x02 copies three literal bytes, and 0x80 does nothing.
// A run longer than the output stops at the end, a short or cut input leaves the remaining 0xEE
// bytes untouched, and a repeat code with no value writes nothing.
TEST(PsdPackBits, Vectors) {
    struct Case { const char* name; Bytes packed; std::size_t size; Bytes want; };
    const Case cases[] = {
        {"repeat and literal", {0xFE, 0xAA, 0x02, 0x01, 0x02, 0x03}, 6, {0xAA, 0xAA, 0xAA, 1, 2, 3}},
        {"128 is a no-op", {0xFE, 0xAA, 0x80, 0x02, 0x01, 0x02, 0x03}, 6, {0xAA, 0xAA, 0xAA, 1, 2, 3}},
        {"overrun is cut", {0xFB, 9, 0x01, 7, 7}, 3, {9, 9, 9}},
        {"short keeps the rest", {0x00, 5}, 3, {5, 0xEE, 0xEE}},
        {"literal cut by the input", {0x05, 1, 2}, 3, {1, 2, 0xEE}},
        {"repeat without value", {0xFE}, 2, {0xEE, 0xEE}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out(c.size, 0xEE);
        UnpackBits(c.packed, out);
        EXPECT_EQ(out, c.want);
    }
}

}  // namespace
}  // namespace pfg
