/*
 * Checks that DecodeJpegNearest, given a fit callback, gives exactly the pf24RGB pixels of a full
 * DecodeJpeg followed by a nearest-neighbour ResampleImage, for RGB, grey and CMYK files and for
 * shrinking and enlarging alike. Each fixture is encoded straight through libjpeg from seeded
 * noise, so the reference path never runs the function under test. A second test checks how sizes
 * and failures are handled: a fit with a zero side is a Limit error, an exception thrown by the
 * fit reaches the caller unchanged, and a truncated file raises Error.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "document/error.h"
#include "imaging/imaging_fixtures.h"
#include "imaging/jpeg_codec.h"
#include "imaging/resample.h"

namespace pfg {
namespace {

// A seeded linear congruential generator, so the same seed always gives the same bytes and every
// run encodes the same file.
test::Bytes Noise(std::size_t n, std::uint32_t seed) {
    test::Bytes bytes(n);
    for (auto& b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        // Only the top byte is kept, because the low bits of a modulo-2^32 generator repeat with
        // short periods.
        b = static_cast<std::uint8_t>(seed >> 24);
    }
    return bytes;
}

// Decoding straight to the fitted size must give exactly what a full decode
// followed by the nearest-neighbour resize gives, in every colour space the
// decoder converts and for shrinking and enlarging alike.
TEST(DecodeJpegNearest, EqualsAFullDecodeThenANearestResize) {
    struct Case {
        const char* name;
        int components;
        J_COLOR_SPACE in, jpeg;
        int w, h, toW, toH;
    };
    const Case cases[] = {
        {"rgb down", 3, JCS_RGB, JCS_YCbCr, 301, 203, 97, 65},
        {"rgb up", 3, JCS_RGB, JCS_YCbCr, 41, 29, 130, 91},
        {"rgb one pixel", 3, JCS_RGB, JCS_YCbCr, 37, 23, 1, 1},
        {"rgb same size", 3, JCS_RGB, JCS_YCbCr, 37, 23, 37, 23},
        {"grey", 1, JCS_GRAYSCALE, JCS_GRAYSCALE, 120, 80, 50, 33},
        {"cmyk", 4, JCS_CMYK, JCS_CMYK, 64, 48, 30, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::RawJpeg spec;
        spec.width = c.w;
        spec.height = c.h;
        spec.components = c.components;
        spec.inSpace = c.in;
        spec.jpegSpace = c.jpeg;
        spec.quality = 90;
        // The size is widened to std::size_t before multiplying, so the product is not formed in
        // int.
        spec.samples = Noise(static_cast<std::size_t>(c.w) * c.h * c.components, 3);
        const test::Bytes jpeg = test::EncodeRawJpeg(spec);

        LayerImage want = DecodeJpeg(jpeg, "photo");
        ResampleImage(want, c.toW, c.toH, ResampleFilter::NearestNeighbour);
        int askedW = 0;
        int askedH = 0;
        // The callback records the size it is offered, which must be the photo's full size, and
        // returns the target size.
        const LayerImage got = DecodeJpegNearest(jpeg, "photo", [&](int w, int h) {
            askedW = w;
            askedH = h;
            return std::pair{c.toW, c.toH};
        });
        EXPECT_EQ(askedW, c.w);
        EXPECT_EQ(askedH, c.h);
        ASSERT_EQ(got.Width(), c.toW);
        ASSERT_EQ(got.Height(), c.toH);
        EXPECT_EQ(got.Format(), PixelFormat::pf24RGB);
        // Compared byte for byte: no tolerance is allowed between the two paths.
        EXPECT_TRUE(got.Pixels() == want.Pixels());
        EXPECT_FALSE(got.HasAlpha());
    }
}

TEST(DecodeJpegNearest, RefusesEmptySizesAndPassesFitErrorsThrough) {
    test::RawJpeg spec;
    spec.width = 8;
    spec.height = 8;
    spec.samples = Noise(8 * 8 * 3, 5);
    const test::Bytes jpeg = test::EncodeRawJpeg(spec);
    try {
        // A zero width must be refused as a Limit error rather than giving an empty image.
        DecodeJpegNearest(jpeg, "photo", [](int, int) { return std::pair{0, 4}; });
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Limit);
    }
    // The callback's own std::out_of_range must come through as it is, not wrapped in Error.
    const FitSize failing = [](int, int) -> std::pair<int, int> { throw std::out_of_range("fit"); };
    EXPECT_THROW(DecodeJpegNearest(jpeg, "photo", failing), std::out_of_range);
    // Twenty bytes cut the file short inside its headers, so the decode fails whatever the
    // callback would return.
    const test::Bytes cut(jpeg.begin(), jpeg.begin() + 20);
    EXPECT_THROW(DecodeJpegNearest(cut, "photo", [](int w, int h) { return std::pair{w, h}; }), Error);
}

}  // namespace
}  // namespace pfg
