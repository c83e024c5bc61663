#include "imaging/jpeg_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "imaging_fixtures.h"
#include "io/error.h"

namespace pfg {
namespace {

using test::Bytes;
using test::PixelAt;
using test::RawJpeg;

// 32 x 16: the left 16 columns one colour, the right 16 another, so every
// 4:2:0 block is flat and the decoded colours stay within a step or two.
RawJpeg TwoColourJpeg(int components, J_COLOR_SPACE inSpace, J_COLOR_SPACE jpegSpace, std::vector<std::uint8_t> left,
                      std::vector<std::uint8_t> right) {
    RawJpeg spec;
    spec.width = 32;
    spec.height = 16;
    spec.components = components;
    spec.inSpace = inSpace;
    spec.jpegSpace = jpegSpace;
    for (int y = 0; y < spec.height; ++y) {
        for (int x = 0; x < spec.width; ++x) {
            const auto& px = x < 16 ? left : right;
            spec.samples.insert(spec.samples.end(), px.begin(), px.end());
        }
    }
    return spec;
}

void ExpectNear(RgbColor got, RgbColor want, int tolerance) {
    EXPECT_NEAR(got.red, want.red, tolerance);
    EXPECT_NEAR(got.green, want.green, tolerance);
    EXPECT_NEAR(got.blue, want.blue, tolerance);
}

struct DecodeCase {
    std::string name;
    RawJpeg spec;
    RgbColor left;
    RgbColor right;
};

class DecodeJpegColour : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeJpegColour, GivesRgbInBlueGreenRedOrder) {
    const DecodeCase& c = GetParam();
    const LayerImage image = DecodeJpeg(test::EncodeRawJpeg(c.spec), "case.jpg");
    ASSERT_EQ(image.Format(), PixelFormat::pf24RGB);
    ASSERT_EQ(image.Width(), 32);
    ASSERT_EQ(image.Height(), 16);
    EXPECT_FALSE(image.HasAlpha());
    ExpectNear(PixelAt(image, 3, 5), c.left, 3);
    ExpectNear(PixelAt(image, 28, 12), c.right, 3);
}

RawJpeg Progressive(RawJpeg spec) {
    spec.progressive = true;
    return spec;
}

RawJpeg WithoutAdobeMarker(RawJpeg spec) {
    spec.adobeMarker = false;
    return spec;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeJpegColour,
    ::testing::Values(
        DecodeCase{
            "Rgb", TwoColourJpeg(3, JCS_RGB, JCS_YCbCr, {250, 20, 10}, {10, 30, 240}), {250, 20, 10}, {10, 30, 240}},
        DecodeCase{"Progressive",
                   Progressive(TwoColourJpeg(3, JCS_RGB, JCS_YCbCr, {250, 20, 10}, {10, 30, 240})),
                   {250, 20, 10},
                   {10, 30, 240}},
        DecodeCase{"Grey", TwoColourJpeg(1, JCS_GRAYSCALE, JCS_GRAYSCALE, {40}, {200}), {40, 40, 40}, {200, 200, 200}},
        // Adobe stores CMYK inverted (255 = no ink): stored C=255 M=0 Y=0 K=255 is red.
        DecodeCase{"AdobeCmyk",
                   TwoColourJpeg(4, JCS_CMYK, JCS_CMYK, {255, 0, 0, 255}, {255, 255, 255, 128}),
                   {255, 0, 0},
                   {128, 128, 128}},
        DecodeCase{"AdobeYcck",
                   TwoColourJpeg(4, JCS_CMYK, JCS_YCCK, {0, 255, 255, 255}, {255, 255, 255, 0}),
                   {0, 255, 255},
                   {0, 0, 0}},
        // Without the Adobe marker the samples are the ink itself.
        DecodeCase{"PlainCmyk",
                   WithoutAdobeMarker(TwoColourJpeg(4, JCS_CMYK, JCS_CMYK, {0, 255, 255, 0}, {0, 0, 0, 255})),
                   {255, 0, 0},
                   {0, 0, 0}}),
    [](const auto& info) { return info.param.name; });

Bytes SmallJpeg() {
    RawJpeg spec = TwoColourJpeg(3, JCS_RGB, JCS_YCbCr, {250, 20, 10}, {10, 30, 240});
    spec.quality = 90;
    return test::EncodeRawJpeg(spec);
}

TEST(DecodeJpeg, DamagedDataRaisesAnErrorNamingTheSource) {
    const Bytes good = SmallJpeg();
    struct Case {
        std::string name;
        Bytes data;
    };
    std::vector<Case> cases = {{"empty", {}}, {"SOI only", {0xFF, 0xD8}}, {"not a JPEG", Bytes(100, 0x41)}};
    for (std::size_t cut : {good.size() / 4, good.size() / 2, good.size() - 40}) {
        cases.push_back({"cut at " + std::to_string(cut), Bytes(good.begin(), good.begin() + static_cast<long>(cut))});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            DecodeJpeg(c.data, "/photos/broken.jpg");
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.Kind(), ErrorKind::Format);
            EXPECT_EQ(std::string(e.what()).rfind("/photos/broken.jpg: ", 0), 0u) << e.what();
        }
    }
}

TEST(DecodeJpeg, FlippedBytesNeverCrash) {
    // Damage inside the entropy data may decode to wrong pixels; it must not
    // read or write outside a buffer (the sanitizer build watches this test).
    const Bytes good = SmallJpeg();
    std::srand(7);
    for (int round = 0; round < 200; ++round) {
        Bytes bad = good;
        for (int flips = 0; flips < 4; ++flips) {
            bad[static_cast<std::size_t>(std::rand()) % bad.size()] ^= static_cast<std::uint8_t>(1 + std::rand() % 255);
        }
        try {
            const LayerImage image = DecodeJpeg(bad, "flipped.jpg");
            EXPECT_EQ(image.Format(), PixelFormat::pf24RGB);
        } catch (const Error&) {
        }
    }
}

TEST(DecodeJpeg, HugeDimensionsAreRefusedBeforeAllocation) {
    Bytes data = SmallJpeg();
    // Patch the frame header: height and width follow marker, length and precision.
    for (std::size_t i = 2; i + 9 < data.size(); ++i) {
        if (data[i] == 0xFF && data[i + 1] == 0xC0) {
            data[i + 5] = 0xFD;  // 65000 rows
            data[i + 6] = 0xE8;
            data[i + 7] = 0xFD;  // 65000 columns
            data[i + 8] = 0xE8;
            break;
        }
    }
    try {
        DecodeJpeg(data, "huge.jpg");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Limit);
        EXPECT_NE(std::string(e.what()).find("65000x65000"), std::string::npos) << e.what();
    }
}

TEST(DecodeJpeg, CallersPixelBudgetIsHonoured) {
    const Bytes data = SmallJpeg();  // 32 x 16 = 512 pixels
    EXPECT_EQ(DecodeJpeg(data, "thumb", 512).Width(), 32);
    try {
        DecodeJpeg(data, "thumb", 511);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Limit);
    }
}

// A smoothed 4:2:0 picture is converted and smoothed by our own loops and
// handed to libjpeg raw: the file must be the one libjpeg writes when it does
// both itself, at every size around the 16-pixel blocks (the edges repeat the
// last pixel) and every strength of smoothing. The rows are asked for in order
// before they are read, for a picture still being drawn.
TEST(EncodeJpeg, SmoothedPreviewIsTheFileLibjpegWrites) {
    const std::pair<int, int> sizes[] = {{1, 1}, {2, 3}, {3, 2}, {15, 17}, {16, 16}, {17, 33}, {33, 15}, {64, 48}, {130, 77}};
    std::uint32_t seed = 12345;
    for (const auto& [w, h] : sizes) {
        LayerImage image(w, h, PixelFormat::pf24RGB);
        for (auto& byte : image.Pixels()) {
            seed = seed * 1103515245u + 12345u;
            // Noise over a gradient: flat areas and sharp steps both.
            byte = static_cast<std::uint8_t>(((seed >> 16) & 0x3F) + (&byte - image.Pixels().data()) % 190);
        }
        for (int smoothing : {1, 3, 50, 100}) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " smoothing " + std::to_string(smoothing));
            JpegEncodeOptions options;
            options.quality = 70;
            options.smoothing = smoothing;
            options.previewSampling = true;
            options.writeJfifDensity = true;
            std::vector<int> asked;
            options.awaitRows = [&](int rows) { asked.push_back(rows); };
            EXPECT_EQ(EncodeJpeg(image, options), test::ReferencePreviewJpeg(image, smoothing));
            ASSERT_FALSE(asked.empty());
            EXPECT_TRUE(std::is_sorted(asked.begin(), asked.end()));
            EXPECT_EQ(asked.back(), h);
        }
    }
}

TEST(EncodeJpeg, RoundTripsAndConvertsOtherFormats) {
    LayerImage grey(9, 7, PixelFormat::pf8g);
    std::fill(grey.Pixels().begin(), grey.Pixels().end(), 120);
    JpegEncodeOptions options;
    options.quality = 95;
    const LayerImage back = DecodeJpeg(EncodeJpeg(grey, options), "grey");
    ASSERT_EQ(back.Width(), 9);
    ASSERT_EQ(back.Height(), 7);
    ExpectNear(PixelAt(back, 8, 6), RgbColor{120, 120, 120}, 1);

    LayerImage empty;
    EXPECT_THROW(EncodeJpeg(empty, options), Error);
}

}  // namespace
}  // namespace pfg
