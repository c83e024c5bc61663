#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pfg {

// The pixel layouts a layer image can hold. pf24RGB stores blue, green, red;
// pf48RGB stores red, green, blue as native 16-bit numbers; pfCMYK stores the
// bytes as a PSD file does (255 = no ink); pfCIELab stores L unsigned, a and b
// signed; pf1g packs eight pixels per byte, most significant bit first, set = white.
enum class PixelFormat { pf1g, pf8p, pf8g, pf16g, pf24RGB, pfCMYK, pf48RGB, pfCIELab };

constexpr int BitsPerPixel(PixelFormat format) {
    switch (format) {
        case PixelFormat::pf1g: return 1;
        case PixelFormat::pf8p: return 8;
        case PixelFormat::pf8g: return 8;
        case PixelFormat::pf16g: return 16;
        case PixelFormat::pf24RGB: return 24;
        case PixelFormat::pfCMYK: return 32;
        case PixelFormat::pf48RGB: return 48;
        case PixelFormat::pfCIELab: return 24;
    }
    return 0;
}

// Colour channels as a PSD document counts them (the palette index is one channel).
constexpr int ChannelCount(PixelFormat format) {
    switch (format) {
        case PixelFormat::pf1g:
        case PixelFormat::pf8p:
        case PixelFormat::pf8g:
        case PixelFormat::pf16g: return 1;
        case PixelFormat::pf24RGB:
        case PixelFormat::pf48RGB:
        case PixelFormat::pfCIELab: return 3;
        case PixelFormat::pfCMYK: return 4;
    }
    return 0;
}

constexpr int BitsPerChannel(PixelFormat format) { return BitsPerPixel(format) / ChannelCount(format); }

// Bytes of one packed row; 64-bit so that hostile widths cannot wrap.
constexpr std::uint64_t RowBytes(PixelFormat format, std::uint64_t widthPx) {
    return (widthPx * static_cast<std::uint64_t>(BitsPerPixel(format)) + 7) / 8;
}

std::string_view PixelFormatName(PixelFormat format);

}  // namespace pfg
