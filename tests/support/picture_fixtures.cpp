/*
 * Writes a one-colour JPEG for tests: a 24-bit RGB image of the given size is filled, encoded at
 * quality 95, and written in binary once its parent folders exist.
 */
#include "support/picture_fixtures.h"

#include <fstream>

#include "imaging/jpeg_codec.h"

namespace pfg::test {

void WriteSolidJpeg(const std::filesystem::path& file, int widthPx, int heightPx, RgbColor color) {
    LayerImage image(widthPx, heightPx, PixelFormat::pf24RGB);
    image.Fill(color);
    const auto bytes = EncodeJpeg(image, JpegEncodeOptions{.quality = 95});
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace pfg::test
