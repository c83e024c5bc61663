/*
 * Checks that LoadPicture chooses a decoder from the file's extension, falls back to probing the
 * content when the extension is missing, unknown or wrong, and reports failures as Error values
 * whose message names the file. Two fixture encoders produce an 8 x 8 JPEG and a 3 x 2 PNG with
 * one partly transparent pixel, so the loaded width and alpha show which decoder ran.
 */
#include "imaging/picture_loader.h"

#include <gtest/gtest.h>

#include "imaging/jpeg_codec.h"
#include "imaging/png_codec.h"
#include "imaging_fixtures.h"
#include "io/error.h"
#include "support/temp_dir.h"

namespace pfg {
namespace {

using test::Bytes;

Bytes JpegBytes() { return EncodeJpeg(test::SolidImage(8, 8, RgbColor{0, 0, 255}), JpegEncodeOptions{}); }

// The lowered alpha byte and SetFull(false) give the PNG an alpha channel, which the JPEG never
// has, so HasAlpha tells the two decoders apart.
Bytes PngBytes() {
    LayerImage image = test::SolidImage(3, 2, RgbColor{0, 255, 0});
    image.Alpha().Row(0)[0] = 9;
    image.Alpha().SetFull(false);
    return EncodePng(image);
}

TEST(PictureLoader, DefaultFormatsAreJpegAndPngWithProbes) {
    const auto formats = DefaultPictureFormats();
    ASSERT_EQ(formats.size(), 2u);
    EXPECT_EQ(formats[0].extensions, (std::vector<std::string>{".jpg", ".jpeg", ".jpe"}));
    EXPECT_EQ(formats[1].extensions, (std::vector<std::string>{".png"}));
    EXPECT_TRUE(formats[0].probe(JpegBytes()));
    EXPECT_FALSE(formats[0].probe(PngBytes()));
    EXPECT_TRUE(formats[1].probe(PngBytes()));
    // A single byte is too short to be a whole signature and must not match.
    EXPECT_FALSE(formats[1].probe(Bytes{0x89}));
}

TEST(PictureLoader, ByExtensionThenByContent) {
    struct Case {
        std::string fileName;
        Bytes data;
        bool png;
    };
    // "misnamed.jpg" holding PNG bytes must still load as PNG, so a mismatched extension gives way
    // to the content probes; files with no extension or an unknown one are probed too.
    const Case cases[] = {
        {"photo.jpg", JpegBytes(), false},    {"PHOTO.JPEG", JpegBytes(), false}, {"photo.jpe", JpegBytes(), false},
        {"photo.png", PngBytes(), true},      {"misnamed.jpg", PngBytes(), true}, {"misnamed.png", JpegBytes(), false},
        {"no-extension", JpegBytes(), false}, {"other.bin", PngBytes(), true},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        test::WriteAll((dir / c.fileName).string(), c.data);
        const LayerImage image = LoadPicture(dir / c.fileName);
        EXPECT_EQ(image.Format(), PixelFormat::pf24RGB);
        EXPECT_EQ(image.Width(), c.png ? 3 : 8);
        EXPECT_EQ(image.HasAlpha(), c.png);
    }
}

// Runs LoadPicture expecting it to throw; checks the error kind and returns the message, or
// records a failure and returns an empty string when nothing was thrown.
std::string MessageOf(const std::filesystem::path& file, ErrorKind want) {
    try {
        LoadPicture(file);
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), want) << e.what();
        return e.what();
    }
    ADD_FAILURE() << "no error for " << file;
    return {};
}

TEST(PictureLoader, ErrorsNameTheFile) {
    test::TempDir dir;
    const std::string missing = (dir / "missing.jpg").string();
    EXPECT_EQ(MessageOf(missing, ErrorKind::Io), "Cannot open file \"" + missing + "\". No such file or directory");

    const Bytes jpeg = JpegBytes();
    // Half of a valid JPEG still looks like JPEG but fails in decoding, so the Format error must
    // carry the full path.
    test::WriteAll((dir / "cut.jpg").string(), Bytes(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2)));
    EXPECT_NE(MessageOf(dir / "cut.jpg", ErrorKind::Format).find((dir / "cut.jpg").string()), std::string::npos);

    // An unknown extension with content no probe accepts is Unsupported, while the same bytes
    // behind ".jpg" below give a Format error from the JPEG decoder.
    test::WriteAll((dir / "notes.txt").string(), Bytes{'h', 'e', 'l', 'l', 'o'});
    EXPECT_NE(MessageOf(dir / "notes.txt", ErrorKind::Unsupported).find("notes.txt"), std::string::npos);

    test::WriteAll((dir / "text.jpg").string(), Bytes{'h', 'e', 'l', 'l', 'o'});
    EXPECT_NE(MessageOf(dir / "text.jpg", ErrorKind::Format).find("text.jpg"), std::string::npos);
}

}  // namespace
}  // namespace pfg
