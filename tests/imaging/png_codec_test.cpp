/*
 * Tests the PNG codec: EncodePng and DecodePng must round trip RGB, RGBA and grey images, with
 * every decoded picture arriving as pf24RGB plus an optional alpha channel. test::EncodeRawPng
 * builds files with a chosen bit depth, colour type, palette and transparency to check 16-bit,
 * indexed and one-bit input. Damaged data must raise a Format error prefixed by the source name,
 * and WritePng must replace an existing file whole.
 */
#include "imaging/png_codec.h"

#include <gtest/gtest.h>

#include <png.h>

#include "imaging_fixtures.h"
#include "io/error.h"
#include "support/temp_dir.h"

namespace pfg {
namespace {

using test::Bytes;
using test::PixelAt;

LayerImage Pattern(int width, int height) {
    LayerImage image(width, height, PixelFormat::pf24RGB);
    // Each byte is i * 37 + 5 cut to a byte, a pattern with no flat runs so any misplaced byte
    // shows.
    for (std::size_t i = 0; i < image.Pixels().size(); ++i) image.Pixels()[i] = static_cast<std::uint8_t>(i * 37 + 5);
    return image;
}

TEST(Png, RoundTripsRgbRgbaAndGrey) {
    LayerImage rgb = Pattern(7, 5);
    LayerImage rgba = Pattern(7, 5);
    // Alpha values i * 11 differ between neighbours, and SetFull(false) marks the channel as not
    // all opaque.
    for (std::size_t i = 0; i < rgba.Alpha().Data().size(); ++i)
        rgba.Alpha().Data()[i] = static_cast<std::uint8_t>(i * 11);
    rgba.Alpha().SetFull(false);
    LayerImage grey(7, 5, PixelFormat::pf8g);
    for (std::size_t i = 0; i < grey.Pixels().size(); ++i) grey.Pixels()[i] = static_cast<std::uint8_t>(i * 7);

    for (const LayerImage* image : {&rgb, &rgba, &grey}) {
        SCOPED_TRACE(image == &rgb ? "rgb" : image == &rgba ? "rgba" : "grey");
        // The second argument names the source in any error message.
        const LayerImage back = DecodePng(EncodePng(*image), "round trip");
        ASSERT_EQ(back.Format(), PixelFormat::pf24RGB);
        ASSERT_EQ(back.Width(), 7);
        ASSERT_EQ(back.Height(), 5);
        EXPECT_EQ(back.HasAlpha(), image->HasAlpha());
        // A grey source comes back as RGB with equal channels, so it is checked pixel by pixel
        // instead of by buffer.
        if (image->Format() == PixelFormat::pf8g) {
            for (int i = 0; i < 35; ++i) {
                const std::uint8_t v = image->Pixels()[static_cast<std::size_t>(i)];
                EXPECT_EQ(PixelAt(back, i % 7, i / 7), (RgbColor{v, v, v}));
            }
        } else {
            EXPECT_EQ(back.Pixels(), image->Pixels());
        }
        if (image->HasAlpha()) {
            EXPECT_EQ(back.AlphaOrNull()->Data(), image->AlphaOrNull()->Data());
            EXPECT_FALSE(back.AlphaOrNull()->Full());
        }
    }
}

TEST(Png, SixteenBitKeepsTheHighByte) {
    test::RawPng spec;
    spec.width = 2;
    spec.height = 1;
    spec.bitDepth = 16;
    spec.colourType = PNG_COLOR_TYPE_RGB;
    // PNG stores 16-bit samples big-endian, two bytes each, so pixel 1 holds 0xFFFF, 0x807F and
    // 0x0180; keeping only the high byte of each gives FF, 80 and 01.
    spec.rows = {0x12, 0xFF, 0xAB, 0x00, 0x00, 0x01, 0xFF, 0xFF, 0x80, 0x7F, 0x01, 0x80};
    const LayerImage image = DecodePng(test::EncodeRawPng(spec), "deep.png");
    EXPECT_EQ(PixelAt(image, 0, 0), (RgbColor{0x12, 0xAB, 0x00}));
    EXPECT_EQ(PixelAt(image, 1, 0), (RgbColor{0xFF, 0x80, 0x01}));
}

TEST(Png, PaletteTransparencyBecomesAnAlphaChannel) {
    test::RawPng spec;
    spec.width = 3;
    spec.height = 1;
    spec.colourType = PNG_COLOR_TYPE_PALETTE;
    spec.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    spec.transparency = {255, 0};  // index 1 transparent; index 2 has no entry, so it is opaque
    spec.rows = {0, 1, 2};
    const LayerImage image = DecodePng(test::EncodeRawPng(spec), "indexed.png");
    EXPECT_EQ(PixelAt(image, 0, 0), (RgbColor{255, 0, 0}));
    EXPECT_EQ(PixelAt(image, 2, 0), (RgbColor{0, 0, 255}));
    ASSERT_TRUE(image.HasAlpha());
    EXPECT_EQ(image.AlphaOrNull()->Row(0)[0], 255);
    EXPECT_EQ(image.AlphaOrNull()->Row(0)[1], 0);
    EXPECT_EQ(image.AlphaOrNull()->Row(0)[2], 255);
}

TEST(Png, GreyOfOneBitExpands) {
    test::RawPng spec;
    spec.width = 3;
    spec.height = 1;
    spec.bitDepth = 1;
    spec.colourType = PNG_COLOR_TYPE_GRAY;
    // At one bit per pixel the leftmost pixel is the high bit, so the pixels read 1, 0, 1 and the
    // low five bits are padding.
    spec.rows = {0b10100000};
    const LayerImage image = DecodePng(test::EncodeRawPng(spec), "bits.png");
    EXPECT_EQ(PixelAt(image, 0, 0), (RgbColor{255, 255, 255}));
    EXPECT_EQ(PixelAt(image, 1, 0), (RgbColor{0, 0, 0}));
    EXPECT_FALSE(image.HasAlpha());
}

TEST(Png, DamagedDataRaisesAnErrorNamingTheSource) {
    const Bytes good = EncodePng(Pattern(40, 30));
    // Cases are no data, a bare start of the signature, the first 40 bytes (the 8-byte signature,
    // the 25-byte IHDR chunk and a few bytes of the next chunk) and half the file.
    std::vector<Bytes> cases = {{},
                                {0x89, 'P', 'N', 'G'},
                                Bytes(good.begin(), good.begin() + 40),
                                Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 2))};
    Bytes badCrc = good;
    // Changing a byte of the IHDR data leaves its stored CRC wrong, so the decoder must reject a
    // file whose structure is otherwise whole.
    badCrc[20] ^= 0x55;  // inside IHDR
    cases.push_back(badCrc);
    for (const Bytes& data : cases) {
        SCOPED_TRACE(data.size());
        try {
            DecodePng(data, "/photos/broken.png");
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.Kind(), ErrorKind::Format);
            // rfind starting at position 0 can only match at the start, so this checks that the
            // message begins with the source name and ": ".
            EXPECT_EQ(std::string(e.what()).rfind("/photos/broken.png: ", 0), 0u) << e.what();
        }
    }
}

TEST(Png, WritePngReplacesTheFileWhole) {
    test::TempDir dir;
    const auto file = dir / "out.png";
    // The old file is longer than the new PNG, so equal bytes afterwards show it was replaced
    // rather than partly overwritten, and the single directory entry shows no temporary file
    // remains.
    test::WriteAll(file.string(), Bytes(100000, 0x33));
    WritePng(Pattern(5, 4), file);
    EXPECT_EQ(test::ReadAll(file.string()), EncodePng(Pattern(5, 4)));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

}  // namespace
}  // namespace pfg
