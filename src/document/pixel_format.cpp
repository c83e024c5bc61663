#include "document/pixel_format.h"

namespace pfg {

std::string_view PixelFormatName(PixelFormat format) {
    switch (format) {
        case PixelFormat::pf1g: return "pf1g";
        case PixelFormat::pf8p: return "pf8p";
        case PixelFormat::pf8g: return "pf8g";
        case PixelFormat::pf16g: return "pf16g";
        case PixelFormat::pf24RGB: return "pf24RGB";
        case PixelFormat::pfCMYK: return "pfCMYK";
        case PixelFormat::pf48RGB: return "pf48RGB";
        case PixelFormat::pfCIELab: return "pfCIELab";
    }
    return "unknown";
}

}  // namespace pfg
