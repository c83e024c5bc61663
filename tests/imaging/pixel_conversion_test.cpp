/*
 * Tests ConvertPixelFormat by converting LayerImage objects between formats and back, reading
 * results with test::PixelAt. Lossless formats must round-trip a gradient exactly, while one-bit,
 * 16-bit, CMYK, Lab, palette and grey conversions are checked against hand-worked values.
 * Conversions act in place, change the image's Format(), and must leave an attached alpha channel
 * as it was.
 */
#include "imaging/pixel_conversion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cstdlib>

#include "imaging_fixtures.h"

namespace pfg {
namespace {

using test::PixelAt;

// Every byte value appears in every channel somewhere in the picture.
LayerImage Gradient(int width, int height, bool grey) {
    LayerImage image(width, height, PixelFormat::pf24RGB);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = image.Row(y) + 3 * x;
            // i runs over the picture in row order and the casts keep only its low byte, so with
            // at least 256 pixels every value 0 to 255 occurs in channel 0; the odd multipliers 7
            // and 13 make the other channels cover every byte as well.
            const int i = y * width + x;
            p[0] = static_cast<std::uint8_t>(i);
            // With grey set all three channels are equal, so a format that keeps only grey loses
            // nothing and the round trip can still be exact.
            p[1] = grey ? p[0] : static_cast<std::uint8_t>(i * 7 + 3);
            p[2] = grey ? p[0] : static_cast<std::uint8_t>(255 - i * 13);
        }
    }
    return image;
}

struct RoundTripCase {
    PixelFormat format;
    bool grey;  // the format keeps only grey levels
};

TEST(PixelConversion, RoundTripsThroughLosslessFormats) {
    // Each target holds every pf24RGB value, or every grey value where grey is set; pf24RGB to
    // itself is included as the trivial case.
    const RoundTripCase cases[] = {{PixelFormat::pf8g, true},
                                   {PixelFormat::pf16g, true},
                                   {PixelFormat::pf48RGB, false},
                                   {PixelFormat::pfCMYK, false},
                                   {PixelFormat::pf24RGB, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(PixelFormatName(c.format));
        const LayerImage original = Gradient(17, 16, c.grey);  // 272 pixels: every byte value
        LayerImage image = original;
        ConvertPixelFormat(image, c.format);
        EXPECT_EQ(image.Format(), c.format);
        ConvertPixelFormat(image, PixelFormat::pf24RGB);
        // Pixels() is the raw buffer, so the round trip must restore every byte exactly.
        EXPECT_EQ(image.Pixels(), original.Pixels());
    }
}

TEST(PixelConversion, OneBitRoundTripAndBitOrder) {
    // Ten pixels per row fit in two bytes; the low six bits of each row's second byte are unused
    // and kept zero, so the final buffer compare also checks that converting back to pf1g writes
    // zero there.
    LayerImage bits(10, 2, PixelFormat::pf1g);
    bits.Row(0)[0] = 0b10100000;  // pixels 0 and 2 white: the leftmost pixel is the high bit
    bits.Row(0)[1] = 0b01000000;  // pixel 9 white
    // Row 1 is all white: 0xFF covers pixels 0 to 7 and 0xC0 pixels 8 and 9.
    bits.Row(1)[0] = 0xFF;
    bits.Row(1)[1] = 0xC0;
    const LayerImage original = bits;
    ConvertPixelFormat(bits, PixelFormat::pf24RGB);
    EXPECT_EQ(PixelAt(bits, 0, 0), (RgbColor{255, 255, 255}));
    EXPECT_EQ(PixelAt(bits, 1, 0), (RgbColor{0, 0, 0}));
    EXPECT_EQ(PixelAt(bits, 2, 0), (RgbColor{255, 255, 255}));
    EXPECT_EQ(PixelAt(bits, 8, 0), (RgbColor{0, 0, 0}));
    EXPECT_EQ(PixelAt(bits, 9, 0), (RgbColor{255, 255, 255}));
    ConvertPixelFormat(bits, PixelFormat::pf1g);
    EXPECT_EQ(bits.Pixels(), original.Pixels());
}

TEST(PixelConversion, SixteenBitSamplesScaleUpExactlyAndDownByHighByte) {
    LayerImage grey(2, 1, PixelFormat::pf8g);
    grey.Row(0)[0] = 0x12;
    grey.Row(0)[1] = 0xFF;
    // Widening repeats the byte in both halves, v * 257, so 0x12 becomes 0x1212 and 0xFF reaches
    // the full 0xFFFF.
    ConvertPixelFormat(grey, PixelFormat::pf16g);
    std::uint16_t up[2];
    // The 16-bit samples are read from the row buffer in native byte order.
    std::memcpy(up, grey.Row(0), 4);
    EXPECT_EQ(up[0], 0x1212);
    EXPECT_EQ(up[1], 0xFFFF);

    LayerImage wide(1, 1, PixelFormat::pf48RGB);
    const std::uint16_t rgb[3] = {0x12FF, 0xFF00, 0x00FF};
    std::memcpy(wide.Row(0), rgb, 6);
    // Narrowing keeps the high byte without rounding: 0x12FF gives 0x12, not 0x13, and 0x00FF
    // gives 0.
    ConvertPixelFormat(wide, PixelFormat::pf24RGB);
    EXPECT_EQ(PixelAt(wide, 0, 0), (RgbColor{0x12, 0xFF, 0x00}));
}

TEST(PixelConversion, CmykAsThePsdStoresIt) {
    struct Case {
        std::uint8_t stored[4];
        RgbColor want;
    };
    // Stored bytes are inverted ink in the order C, M, Y, K, 255 meaning none; each RGB channel is
    // the stored colour byte times the stored black byte over 255, so a stored black of 0 gives
    // black whatever the colours.
    const Case cases[] = {
        {{255, 255, 255, 255}, {255, 255, 255}},  // no ink at all
        {{255, 255, 255, 0}, {0, 0, 0}},          // full black
        {{0, 255, 255, 255}, {0, 255, 255}},      // full cyan
        {{255, 0, 255, 255}, {255, 0, 255}},      // full magenta
        {{128, 255, 255, 128}, {64, 128, 128}},   // colours scaled by black: 128 * 128 / 255
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.want.red) + "," + testing::PrintToString(c.want.green));
        LayerImage image(1, 1, PixelFormat::pfCMYK);
        std::memcpy(image.Row(0), c.stored, 4);
        ConvertPixelFormat(image, PixelFormat::pf24RGB);
        EXPECT_EQ(PixelAt(image, 0, 0), c.want);
    }
}

TEST(PixelConversion, LabD50ToSrgb) {
    struct Case {
        const char* name;
        std::uint8_t lab[3];  // L byte, a and b as signed bytes
        RgbColor want;
        // White and black must be exact; elsewhere whole-byte Lab and rounding allow one step off.
        int tolerance;
    };
    const Case cases[] = {
        {"white", {255, 0, 0}, {255, 255, 255}, 0},
        {"black", {0, 0, 0}, {0, 0, 0}, 0},
        {"mid grey L50", {128, 0, 0}, {119, 119, 119}, 1},
        // sRGB red and green are 54.29/80.80/69.89 and 87.82/-79.29/80.99 in D50 Lab (Bradford);
        // in whole bytes green's red channel lands at 10, as the dark end of the sRGB curve is steep.
        {"red", {138, 81, 70}, {255, 0, 0}, 1},
        {"green", {224, static_cast<std::uint8_t>(-79), 81}, {10, 255, 0}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The L byte is scaled so that 255 is white and 128 the mid grey L50 named in the cases.
        LayerImage image(1, 1, PixelFormat::pfCIELab);
        std::memcpy(image.Row(0), c.lab, 3);
        ConvertPixelFormat(image, PixelFormat::pf24RGB);
        const RgbColor got = PixelAt(image, 0, 0);
        EXPECT_NEAR(got.red, c.want.red, c.tolerance);
        EXPECT_NEAR(got.green, c.want.green, c.tolerance);
        EXPECT_NEAR(got.blue, c.want.blue, c.tolerance);
    }
}

TEST(PixelConversion, LabRoundTripStaysClose) {
    // Colour channels here vary independently, so the round trip passes through saturated and dark
    // colours as well as greys.
    const LayerImage original = Gradient(16, 16, false);
    LayerImage image = original;
    ConvertPixelFormat(image, PixelFormat::pfCIELab);
    ConvertPixelFormat(image, PixelFormat::pf24RGB);
    // worst ends as the largest difference over every byte of every channel.
    int worst = 0;
    for (std::size_t i = 0; i < original.Pixels().size(); ++i) {
        worst = std::max(worst, std::abs(original.Pixels()[i] - image.Pixels()[i]));
    }
    // Whole bytes of L, a and b lose up to about 10 in dark saturated colours, where the
    // sRGB curve is steep; a wrong matrix, white point or curve is off by far more.
    EXPECT_LE(worst, 12);
}

TEST(PixelConversion, PaletteImagesUseTheirPalette) {
    // pf8p stores one palette index per pixel; conversion looks each index up in this image's own
    // palette, so entries 7 and 200 set here are the only colours read.
    LayerImage indexed(2, 1, PixelFormat::pf8p);
    indexed.GetPalette()[7] = RgbColor{1, 2, 3};
    indexed.GetPalette()[200] = RgbColor{200, 100, 50};
    indexed.Row(0)[0] = 7;
    indexed.Row(0)[1] = 200;
    ConvertPixelFormat(indexed, PixelFormat::pf24RGB);
    EXPECT_EQ(PixelAt(indexed, 0, 0), (RgbColor{1, 2, 3}));
    EXPECT_EQ(PixelAt(indexed, 1, 0), (RgbColor{200, 100, 50}));

    // To pf8p through the fixed palette: its corners are exact.
    LayerImage rgb(4, 1, PixelFormat::pf24RGB);
    const RgbColor corners[4] = {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 0, 255}};
    for (int x = 0; x < 4; ++x) {
        // The bytes of a pf24RGB pixel are written blue, green, red, the reverse of RgbColor's
        // field order.
        rgb.Row(0)[3 * x] = corners[x].blue;
        rgb.Row(0)[3 * x + 1] = corners[x].green;
        rgb.Row(0)[3 * x + 2] = corners[x].red;
    }
    // Going to pf8p maps each colour onto the fixed palette; the four corners coming back
    // unchanged shows they are entries of it.
    ConvertPixelFormat(rgb, PixelFormat::pf8p);
    ConvertPixelFormat(rgb, PixelFormat::pf24RGB);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(rgb, x, 0), corners[x]) << x;
}

TEST(PixelConversion, KeepsTheAlphaChannel) {
    // A single lowered alpha value at (2, 1) and the cleared Full flag must survive every
    // conversion.
    LayerImage image = test::SolidImage(3, 2, RgbColor{10, 20, 30});
    image.Alpha().Row(1)[2] = 7;
    image.Alpha().SetFull(false);
    // The same image is converted in turn to each target, so the alpha passes through grey, CMYK
    // and back to RGB.
    for (PixelFormat target : {PixelFormat::pf8g, PixelFormat::pfCMYK, PixelFormat::pf24RGB}) {
        SCOPED_TRACE(PixelFormatName(target));
        ConvertPixelFormat(image, target);
        ASSERT_TRUE(image.HasAlpha());
        EXPECT_EQ(image.AlphaOrNull()->Row(1)[2], 7);
        EXPECT_EQ(image.AlphaOrNull()->Row(0)[0], 255);
        EXPECT_FALSE(image.AlphaOrNull()->Full());
    }
}

TEST(PixelConversion, RgbToGreyByRoundedLuminance) {
    // Grey is the luminance rounded to the nearest byte, with weights 0.299 for red and 0.587 for
    // green: 149.7 gives 150, not a truncated 149.
    LayerImage image = test::SolidImage(1, 1, RgbColor{255, 0, 0});
    ConvertPixelFormat(image, PixelFormat::pf8g);
    EXPECT_EQ(image.Row(0)[0], 76);  // 0.299 * 255 = 76.2
    image = test::SolidImage(1, 1, RgbColor{0, 255, 0});
    ConvertPixelFormat(image, PixelFormat::pf8g);
    EXPECT_EQ(image.Row(0)[0], 150);  // 0.587 * 255 = 149.7
}

}  // namespace
}  // namespace pfg
