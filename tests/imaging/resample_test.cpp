#include "imaging/resample.h"

#include <gtest/gtest.h>

#include "imaging_fixtures.h"
#include "io/error.h"

namespace pfg {
namespace {

// A pf8g row is enough to see one axis; the vertical axis at 1 -> 1 adds
// weights 43 + 171 + 43 on the same pixel and so leaves values as they are.
LayerImage GreyRow(std::vector<std::uint8_t> values) {
    LayerImage image(static_cast<int>(values.size()), 1, PixelFormat::pf8g);
    std::copy(values.begin(), values.end(), image.Row(0));
    return image;
}

std::vector<std::uint8_t> RowOf(const LayerImage& image) {
    return std::vector<std::uint8_t>(image.Row(0), image.Row(0) + image.RowBytes());
}

struct RowCase {
    std::string name;
    ResampleFilter filter;
    std::vector<std::uint8_t> source;
    int width;
    std::vector<std::uint8_t> want;
};

class ResampleRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(ResampleRow, MatchesHandComputedValues) {
    const RowCase& c = GetParam();
    LayerImage image = GreyRow(c.source);
    ResampleImage(image, c.width, 1, c.filter);
    EXPECT_EQ(RowOf(image), c.want);
}

constexpr auto kNearest = ResampleFilter::NearestNeighbour;
constexpr auto kCubic = ResampleFilter::CubicBSpline;

INSTANTIATE_TEST_SUITE_P(
    Cases, ResampleRow,
    ::testing::Values(
        // column min(sw - 1, [x * sw / dw]), ties to even
        RowCase{"NearestHalves", kNearest, {10, 20, 30, 40}, 2, {10, 30}},
        RowCase{"NearestTieToEvenUp", kNearest, {10, 20, 30}, 2, {10, 30}},            // 1.5 -> 2
        RowCase{"NearestTieToEvenDown", kNearest, {10, 20, 30, 40, 50}, 2, {10, 30}},  // 2.5 -> 2
        RowCase{"NearestEnlargeHeldAtEnd", kNearest, {10, 20}, 4, {10, 10, 20, 20}},   // 0.5 -> 0, 1.5 -> 2 -> 1
        RowCase{"NearestFromOnePixel", kNearest, {77}, 3, {77, 77, 77}},
        // s = 2: i=0 taps 171*a + 43*b (j=-1 mirrored to 1) + 43*b; i=1 taps 123*a + (5+123+5)*b;
        // i=2 taps 43*a + (171+43)*b (j=2 mirrored back to 1): 21930/257, 33915/256, 54570/257
        RowCase{"CubicEnlarge2To3", kCubic, {0, 255}, 3, {85, 132, 212}},
        // s = 0.5, support 4, weights [128 * K(d / 2)] = 85, 61, 21, 3 with mirroring at both ends:
        // 4790/255, 7680/255, 11360/255
        RowCase{"CubicReduce5To3", kCubic, {10, 20, 30, 40, 50}, 3, {18, 30, 44}},
        RowCase{"CubicFromOnePixel", kCubic, {77}, 4, {77, 77, 77, 77}}),
    [](const auto& info) { return info.param.name; });

TEST(Resample, SameSizeIsUntouched) {
    // A B-spline at scale 1 still blurs (weights 43, 171, 43), so an unchanged
    // checkerboard proves the image was left alone.
    for (ResampleFilter filter : {kNearest, kCubic}) {
        LayerImage image(4, 4, PixelFormat::pf24RGB);
        for (std::size_t i = 0; i < image.Pixels().size(); ++i) image.Pixels()[i] = (i / 3 + i / 12) % 2 ? 255 : 0;
        const LayerImage before = image;
        ResampleImage(image, 4, 4, filter);
        EXPECT_EQ(image.Pixels(), before.Pixels());
    }
}

TEST(Resample, RefusesSizesBelowOne) {
    LayerImage image = test::SolidImage(3, 3, RgbColor{1, 2, 3});
    for (auto [w, h] : {std::pair{0, 3}, std::pair{3, 0}, std::pair{-1, 5}}) {
        try {
            ResampleImage(image, w, h, kCubic);
            ADD_FAILURE() << "no error for " << w << "x" << h;
        } catch (const Error& e) {
            EXPECT_EQ(e.Kind(), ErrorKind::Limit);
        }
    }
    EXPECT_EQ(image.Width(), 3);
}

TEST(Resample, ColourAndAlphaResizedTogether) {
    for (ResampleFilter filter : {kNearest, kCubic}) {
        LayerImage image = test::SolidImage(6, 4, RgbColor{200, 100, 50});
        image.Alpha();
        for (int y = 0; y < 4; ++y) std::fill_n(image.Alpha().Row(y), 3, 0);  // left half transparent
        image.Alpha().SetFull(false);
        ResampleImage(image, 3, 8, filter);
        ASSERT_TRUE(image.HasAlpha());
        EXPECT_EQ(image.AlphaOrNull()->Width(), 3);
        EXPECT_EQ(image.AlphaOrNull()->Height(), 8);
        EXPECT_EQ(test::PixelAt(image, 1, 5), (RgbColor{200, 100, 50}));  // a flat colour stays flat
        EXPECT_LT(image.AlphaOrNull()->Row(4)[0], 64);
        EXPECT_GT(image.AlphaOrNull()->Row(4)[2], 192);
    }
}

TEST(Resample, OnePixelTargets) {
    for (ResampleFilter filter : {kNearest, kCubic}) {
        LayerImage image = test::SolidImage(9, 7, RgbColor{9, 99, 199});
        ResampleImage(image, 1, 1, filter);
        ASSERT_EQ(image.Width(), 1);
        ASSERT_EQ(image.Height(), 1);
        EXPECT_EQ(test::PixelAt(image, 0, 0), (RgbColor{9, 99, 199}));
    }
}

TEST(Resample, ExtremeReductionKeepsTheColour) {
    // At s = 1/1000 every weight [256 * s * K] rounds to 0; the samples under the
    // kernel then count equally instead of the picture turning black.
    LayerImage image = test::SolidImage(1000, 2, RgbColor{77, 88, 99});
    ResampleImage(image, 1, 1, kCubic);
    EXPECT_EQ(test::PixelAt(image, 0, 0), (RgbColor{77, 88, 99}));
}

TEST(Resample, EmptyImageOrUnsupportedFormatIsAnError) {
    LayerImage empty;
    EXPECT_THROW(ResampleImage(empty, 2, 2, kNearest), Error);
    LayerImage lab(2, 2, PixelFormat::pfCIELab);
    try {
        ResampleImage(lab, 3, 3, kCubic);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Unsupported);
    }
}

}  // namespace
}  // namespace pfg
