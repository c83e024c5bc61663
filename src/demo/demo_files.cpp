/*
 * File helpers for the demo: creating folders with failures reported as the program's own Io
 * error, writing JPEGs through the shared encoder, and building zero-padded numbered names.
 */
#include "demo/demo_files.h"

#include <system_error>

#include "imaging/jpeg_codec.h"
#include "io/error.h"
#include "io/file_bytes.h"
#include "io/path_text.h"

namespace pfg::demo {

void MakeFolders(const std::filesystem::path& dir, std::initializer_list<const char*> folders) {
    for (const char* name : folders) {
        const std::filesystem::path folder = dir / name;
        std::error_code ec;
        // The error_code overload reports failure instead of throwing, so the error can name the
        // folder; a folder that already exists is not an error.
        std::filesystem::create_directories(folder, ec);
        if (ec) throw Error(ErrorKind::Io, "cannot create folder '" + PathToUtf8(folder) + "': " + ec.message());
    }
}

void WriteJpegFile(const LayerImage& image, const std::filesystem::path& file, int quality) {
    JpegEncodeOptions options;
    options.quality = quality;
    WriteFileReplacing(file, EncodeJpeg(image, options));
}

std::string NumberedJpegName(const std::string& stem, int number) {
    // Pads only below 10: 7 gives "_07", 123 gives "_123".
    return stem + (number < 10 ? "_0" : "_") + std::to_string(number) + ".jpg";
}

}  // namespace pfg::demo
