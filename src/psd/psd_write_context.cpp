#include "psd/psd_write_context.h"

#include <string>

#include "io/error.h"

namespace pfg {

PsdDocumentFormat PsdFormatOf(PixelFormat merged) {
    switch (merged) {
        case PixelFormat::pf1g: return {0, 1, 1};
        case PixelFormat::pf8p: return {2, 1, 8};
        case PixelFormat::pf8g: return {1, 1, 8};
        case PixelFormat::pf16g: return {1, 1, 16};
        case PixelFormat::pf24RGB: return {3, 3, 8};
        case PixelFormat::pf48RGB: return {3, 3, 16};
        case PixelFormat::pfCMYK: return {4, 4, 8};
        case PixelFormat::pfCIELab: return {9, 3, 8};
    }
    throw Error(ErrorKind::Internal, "unknown pixel format of the merged image");
}

void PatchLength(OutputStream& stream, std::uint64_t fieldPosition, std::uint64_t length, int widthBytes,
                 const char* what) {
    const std::uint64_t limit = widthBytes >= 8 ? UINT64_MAX : (std::uint64_t{1} << (8 * widthBytes)) - 1;
    if (length > limit) {
        throw Error(ErrorKind::Limit, stream.Name() + ": " + what + " of " + std::to_string(length) +
                                          " bytes exceeds the " + std::to_string(limit) +
                                          " bytes its field holds; save as .psb");
    }
    PatchBE(stream, fieldPosition, length, widthBytes);
}

}  // namespace pfg
