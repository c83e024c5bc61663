/*
 * Maps a merged image's pixel format to the PSD colour mode, channel count and depth, and writes
 * back-patched length fields only after checking that they fit their width.
 */
#include "psd/psd_write_context.h"

#include <string>

#include "io/error.h"

namespace pfg {

PsdDocumentFormat PsdFormatOf(PixelFormat merged) {
    const std::uint16_t mode = [merged]() -> std::uint16_t {
        switch (merged) {
            case PixelFormat::pf1g: return 0;
            // Indexed is mode 2; 8- and 16-bit grey share mode 1, and the depth tells them apart.
            case PixelFormat::pf8p: return 2;
            case PixelFormat::pf8g:
            case PixelFormat::pf16g: return 1;
            case PixelFormat::pf24RGB:
            case PixelFormat::pf48RGB: return 3;
            case PixelFormat::pfCMYK: return 4;
            case PixelFormat::pfCIELab: return 9;
        }
        throw Error(ErrorKind::Internal, "unknown pixel format of the merged image");
    }();
    return {mode, ChannelCount(merged), BitsPerChannel(merged)};
}

void PatchLength(OutputStream& stream, std::uint64_t fieldPosition, std::uint64_t length, int widthBytes,
                 const char* what) {
    // Width 4 gives 2^32 − 1; 8 or more takes UINT64_MAX, since shifting a 64-bit one by 64 is
    // undefined.
    const std::uint64_t limit = widthBytes >= 8 ? UINT64_MAX : (std::uint64_t{1} << (8 * widthBytes)) - 1;
    if (length > limit) {
        throw Error(ErrorKind::Limit, stream.Name() + ": " + what + " of " + std::to_string(length) +
                                          " bytes exceeds the " + std::to_string(limit) +
                                          " bytes its field holds; save as .psb");
    }
    PatchBE(stream, fieldPosition, length, widthBytes);
}

}  // namespace pfg
