// Files that claim more than they hold: a huge canvas or layer with a few
// bytes behind it is refused before any pixel memory is taken, with a
// message naming the file, the field and the limit.
#include <gtest/gtest.h>

#include "allocation_probe.h"
#include "io/error.h"
#include "io/input_stream.h"
#include "psd/psd_loader.h"
#include "support/psd_test_builder.h"

namespace pfg {
namespace {

using test::Bytes;

struct Claim {
    std::string name;
    test::TestPsd psd;
    std::vector<std::string> mustName;  // parts of the message
};

// Named in test listings by its case name instead of its bytes.
void PrintTo(const Claim& claim, std::ostream* out) { *out << claim.name; }

test::TestPsd Canvas(std::uint16_t version, std::uint32_t width, std::uint32_t height) {
    test::TestPsd psd;
    psd.version = version;
    psd.columns = width;
    psd.rows = height;
    return psd;
}

test::TestLayer HugeLayer(std::int32_t bottom, std::int32_t right, std::uint16_t compression) {
    test::TestLayer layer;
    layer.bottom = bottom;
    layer.right = right;
    for (std::int16_t id : {-1, 0, 1, 2}) layer.channels.push_back({id, {0, static_cast<std::uint8_t>(compression)}});
    layer.name = "huge";
    return layer;
}

std::vector<Claim> Claims() {
    std::vector<Claim> claims;
    claims.push_back({"WidthBeyondPsd", Canvas(1, 30001, 10), {"width", "30001", "30000"}});
    claims.push_back({"HeightBeyondPsb", Canvas(2, 10, 300001), {"height", "300001", "300000"}});
    for (std::uint8_t code : {0, 1, 2, 7}) {
        // The largest canvas the format allows, with a composite of two bytes
        // (7: a code with no rows to read at all).
        test::TestPsd psd = Canvas(1, 30000, 30000);
        psd.merged = {0, code};
        claims.push_back({"MaximumCanvasNoData" + std::to_string(code), psd, {}});
    }
    for (std::uint16_t code : {0, 1, 2, 3, 7}) {
        test::TestPsd psd = Canvas(1, 30000, 30000);
        psd.layers.push_back(HugeLayer(30000, 30000, code));
        psd.merged = {0, 0};
        claims.push_back({"MaximumLayerNoData" + std::to_string(code), psd, {}});
    }
    for (std::uint8_t code : {0, 1, 2}) {
        // A record count without pixel data behind it does not excuse a
        // composite that is cut short.
        test::TestPsd psd = Canvas(1, 30000, 30000);
        test::TestLayer empty = HugeLayer(0, 0, 0);
        psd.layers.push_back(empty);
        psd.merged = {0, code};
        claims.push_back({"EmptyLayerShortComposite" + std::to_string(code), psd, {}});
    }
    const std::pair<const char*, Bytes> composites[] = {{"None", {}}, {"PackBitsCodeOnly", {0, 1}}, {"RawCodeOnly", {0, 0}}};
    for (const auto& [label, merged] : composites) {
        // One dot off the canvas corner: the background made up behind it
        // would be canvas-sized, with no merged image to back that size.
        test::TestPsd psd = Canvas(1, 30000, 30000);
        psd.layers.push_back(test::RgbLayer(5, 5, 1, 1, 9, "dot", 255));
        psd.merged = merged;
        claims.push_back({std::string("OffCornerLayerComposite") + label, psd, {}});
    }
    // The default limits themselves, each claimed one beyond.
    {
        test::TestPsd psd = Canvas(1, 10, 10);
        psd.layers.resize(8001);
        claims.push_back({"LayerCountBeyondDefault", psd, {"layer count 8001", "8000"}});
    }
    {
        test::TestPsd psd = Canvas(1, 10, 10);
        test::TestLayer layer;
        layer.channels.assign(65, test::TestChannel{0, {0, 0}});
        psd.layers.push_back(layer);
        claims.push_back({"ChannelCountBeyondDefault", psd, {"channel count 65", "64"}});
    }
    {
        test::TestPsd psd = Canvas(1, 10, 10);
        psd.resources = test::Resource(1061, "", Bytes((64u << 20) + 1, 0));
        claims.push_back({"ResourceBeyondDefault", psd, {"67108865", "67108864"}});
    }
    {
        // 45 761 x 187 713 = 2^33 + 1: one byte of mask beyond 8 GiB, claimed
        // by two bytes of channel data.
        test::TestPsd psd = Canvas(2, 10, 10);
        test::TestLayer layer;
        layer.maskData = test::MaskData(0, 0, 187713, 45761);
        layer.channels.push_back({-2, {0, 2}});
        psd.layers.push_back(layer);
        claims.push_back({"PixelMemoryBeyondDefault", psd, {"8589934593", "8589934592"}});
    }
    {
        // 46 341 x 46 341 x 4 bytes is just beyond 8 GiB.
        test::TestPsd psd = Canvas(2, 46341, 46341);
        psd.layers.push_back(test::RgbLayer(5, 5, 1, 1, 9, "dot", 255));
        claims.push_back({"OffCornerBackgroundBeyondDefault", psd, {"background", "8589934592"}});
    }
    {
        test::TestPsd psd = Canvas(1, 100, 100);
        psd.layers.push_back(HugeLayer(30001, 20, 1));
        claims.push_back({"LayerBeyondPsd", psd, {"30001", "30000"}});
    }
    {
        test::TestPsd psd = Canvas(2, 100, 100);
        psd.layers.push_back(HugeLayer(300000, 300000, 1));
        claims.push_back({"LayerOfMaximumPsbSize", psd, {}});
    }
    return claims;
}

class HugeClaim : public ::testing::TestWithParam<Claim> {};

TEST_P(HugeClaim, RefusedBeforeAllocation) {
    const Claim& claim = GetParam();
    const Bytes bytes = test::BuildPsd(claim.psd);
    LayeredDocument document;
    document.Params().PSD_LoadLayers = true;
    MemoryInputStream stream(bytes, "claims.psd");
    test::AllocationProbe probe;
    try {
        LoadFromStreamPSD(document, stream);
        ADD_FAILURE() << "loaded";
    } catch (const Error& e) {
        const std::string message = e.what();
        if (!claim.mustName.empty()) {
            EXPECT_EQ(e.Kind(), ErrorKind::Limit) << message;
        }
        EXPECT_NE(message.find("claims.psd"), std::string::npos) << message;
        for (const std::string& part : claim.mustName) EXPECT_NE(message.find(part), std::string::npos) << message;
    }
    // Nothing near the claimed size: a few row tables at most.
    EXPECT_LT(probe.LargestBytes(), 4u << 20);
}

INSTANTIATE_TEST_SUITE_P(Claims, HugeClaim, ::testing::ValuesIn(Claims()),
                         [](const auto& info) { return info.param.name; });

// A composite cut short behind real layer data is kept, but only as far as its
// bytes go: the header's canvas alone earns no memory.
TEST(ShortComposite, KeptOnlyForTheRowsItsBytesHold) {
    constexpr std::uint32_t kWidth = 30000;
    test::TestPsd psd = Canvas(1, kWidth, 30000);
    test::TestLayer layer;
    layer.bottom = 2;
    layer.right = 2;
    for (std::int16_t id : {-1, 0, 1, 2}) layer.channels.push_back({id, test::RawPlane(test::Rows(2, 2, 200))});
    psd.layers.push_back(layer);
    const Bytes twoRows(2 * kWidth, 90);
    psd.merged = {0, 0};
    psd.merged.insert(psd.merged.end(), twoRows.begin(), twoRows.end());
    const Bytes bytes = test::BuildPsd(psd);

    LayeredDocument document;
    document.Params().PSD_LoadLayers = false;
    MemoryInputStream stream(bytes, "short.psd");
    test::AllocationProbe probe;
    ASSERT_TRUE(LoadFromStreamPSD(document, stream));
    EXPECT_LT(probe.LargestBytes(), 4u << 20);
    const LayerImage& image = document.CurrentLayer().Image;
    EXPECT_EQ(image.Width(), static_cast<int>(kWidth));
    EXPECT_EQ(image.Height(), 2);
}

}  // namespace
}  // namespace pfg
