#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "imaging/imaging_fixtures.h"
#include "imaging/jpeg_codec.h"
#include "imaging/jpeg_decode_scale.h"
#include "imaging/resample.h"
#include "io/error.h"

namespace pfg {
namespace {

test::Bytes Noise(std::size_t n, std::uint32_t seed) {
    test::Bytes bytes(n);
    for (auto& b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(seed >> 24);
    }
    return bytes;
}

// The decode scale for a photo and the size it is shown at: the smallest of
// 1/8, 1/4 and 1/2 whose decoded size still covers the needed one on both
// sides, else the full size.
TEST(JpegDecodeEighths, SmallestScaleThatStillCoversTheNeededSize) {
    struct Case {
        const char* name;
        int w, h, needW, needH;
        int eighths;
    };
    const Case cases[] = {
        {"6 Mpx photo in a 700 px frame", 3000, 2000, 700, 466, 2},
        {"exactly a quarter", 3000, 2000, 750, 500, 2},
        {"one pixel more than a quarter", 3000, 2000, 751, 500, 4},
        {"an eighth, rounded up by libjpeg", 3001, 2001, 376, 251, 1},
        {"a tiny frame", 4000, 3000, 10, 7, 1},
        {"the height decides", 3000, 2000, 100, 1000, 4},
        {"one pixel more than a half", 3000, 2000, 100, 1001, 8},
        {"almost full size", 3000, 2000, 2999, 2000, 8},
        {"same size", 640, 480, 640, 480, 8},
        {"an enlargement decodes whole", 100, 80, 1000, 800, 8},
        {"a one-pixel photo", 1, 1, 1, 1, 1},
        {"sides near the int limit do not wrap", 2147483647, 1, 268435456, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int eighths = JpegDecodeEighths(c.w, c.h, c.needW, c.needH);
        EXPECT_EQ(eighths, c.eighths);
        if (eighths < 8) {
            EXPECT_GE(JpegScaledSide(c.w, eighths), c.needW);
            EXPECT_GE(JpegScaledSide(c.h, eighths), c.needH);
        }
        if (eighths > 1) {  // the next smaller scale would fall short
            EXPECT_TRUE(JpegScaledSide(c.w, eighths / 2) < c.needW || JpegScaledSide(c.h, eighths / 2) < c.needH);
        }
    }
}

// Decoding straight to the fitted size must give exactly what a decode at the
// chosen scale followed by the resize gives, in every colour space the decoder
// converts, for both filters, and for shrinking and enlarging alike; the fit
// is asked with the photo's full size, so the result's size never depends on
// the scale.
TEST(DecodeJpegFitted, EqualsAScaledDecodeThenAResize) {
    struct Case {
        const char* name;
        int components;
        J_COLOR_SPACE in, jpeg;
        int w, h, toW, toH;
        int eighths;
    };
    const Case cases[] = {
        {"rgb down", 3, JCS_RGB, JCS_YCbCr, 301, 203, 97, 65, 4},
        {"rgb down to an eighth", 3, JCS_RGB, JCS_YCbCr, 640, 480, 80, 60, 1},
        {"rgb up", 3, JCS_RGB, JCS_YCbCr, 41, 29, 130, 91, 8},
        {"rgb one pixel", 3, JCS_RGB, JCS_YCbCr, 37, 23, 1, 1, 1},
        {"rgb same size", 3, JCS_RGB, JCS_YCbCr, 37, 23, 37, 23, 8},
        {"grey", 1, JCS_GRAYSCALE, JCS_GRAYSCALE, 120, 80, 50, 33, 4},
        {"cmyk", 4, JCS_CMYK, JCS_CMYK, 64, 48, 30, 70, 8},
        {"cmyk down", 4, JCS_CMYK, JCS_CMYK, 64, 48, 16, 12, 2},
    };
    for (const ResampleFilter filter : {ResampleFilter::NearestNeighbour, ResampleFilter::CubicBSpline}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (filter == ResampleFilter::CubicBSpline ? ", cubic" : ", nearest"));
            test::RawJpeg spec;
            spec.width = c.w;
            spec.height = c.h;
            spec.components = c.components;
            spec.inSpace = c.in;
            spec.jpegSpace = c.jpeg;
            spec.quality = 90;
            spec.samples = Noise(static_cast<std::size_t>(c.w) * c.h * c.components, 3);
            const test::Bytes jpeg = test::EncodeRawJpeg(spec);

            ASSERT_EQ(JpegDecodeEighths(c.w, c.h, c.toW, c.toH), c.eighths);
            LayerImage want = DecodeJpegScaled(jpeg, "photo", c.eighths);
            EXPECT_EQ(want.Width(), JpegScaledSide(c.w, c.eighths));
            EXPECT_EQ(want.Height(), JpegScaledSide(c.h, c.eighths));
            ResampleImage(want, c.toW, c.toH, filter);
            int askedW = 0;
            int askedH = 0;
            const LayerImage got = DecodeJpegFitted(
                jpeg, "photo",
                [&](int w, int h) {
                    askedW = w;
                    askedH = h;
                    return std::pair{c.toW, c.toH};
                },
                filter);
            EXPECT_EQ(askedW, c.w);
            EXPECT_EQ(askedH, c.h);
            ASSERT_EQ(got.Width(), c.toW);
            ASSERT_EQ(got.Height(), c.toH);
            EXPECT_EQ(got.Format(), PixelFormat::pf24RGB);
            EXPECT_TRUE(got.Pixels() == want.Pixels());
            EXPECT_FALSE(got.HasAlpha());
        }
    }
}

// At full scale the scaled decode is the plain decode, byte for byte.
TEST(DecodeJpegScaled, FullScaleIsThePlainDecode) {
    test::RawJpeg spec;
    spec.width = 53;
    spec.height = 31;
    spec.samples = Noise(53 * 31 * 3, 7);
    const test::Bytes jpeg = test::EncodeRawJpeg(spec);
    EXPECT_TRUE(DecodeJpegScaled(jpeg, "photo", 8).Pixels() == DecodeJpeg(jpeg, "photo").Pixels());
}

TEST(DecodeJpegFitted, RefusesEmptySizesAndPassesFitErrorsThrough) {
    test::RawJpeg spec;
    spec.width = 8;
    spec.height = 8;
    spec.samples = Noise(8 * 8 * 3, 5);
    const test::Bytes jpeg = test::EncodeRawJpeg(spec);
    try {
        DecodeJpegFitted(jpeg, "photo", [](int, int) { return std::pair{0, 4}; }, ResampleFilter::CubicBSpline);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Limit);
    }
    const FitSize failing = [](int, int) -> std::pair<int, int> { throw std::out_of_range("fit"); };
    EXPECT_THROW(DecodeJpegFitted(jpeg, "photo", failing, ResampleFilter::NearestNeighbour), std::out_of_range);
    const test::Bytes cut(jpeg.begin(), jpeg.begin() + 20);
    EXPECT_THROW(
        DecodeJpegFitted(cut, "photo", [](int w, int h) { return std::pair{w, h}; }, ResampleFilter::NearestNeighbour),
        Error);
}

}  // namespace
}  // namespace pfg
