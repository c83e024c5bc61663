#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "document/rgb_color.h"

namespace pfg {

// The pixel layouts a layer image can hold. pf24RGB stores blue, green, red;
// pf48RGB stores red, green, blue as native 16-bit numbers; pfCMYK stores the
// bytes as a PSD file does (255 = no ink); pfCIELab stores L unsigned, a and b
// signed; pf1g packs eight pixels per byte, most significant bit first, set = white.
enum class PixelFormat { pf1g, pf8p, pf8g, pf16g, pf24RGB, pfCMYK, pf48RGB, pfCIELab };

// Row conversions through blue, green, red bytes (pf24RGB's own layout), the
// form every format converts to and from. A palette is read by pf8p rows
// only; pf8p rows are written as indices into the fixed 3-3-2 palette.
using RowToBgrFunction = void (*)(const std::uint8_t* row, int widthPx, const RgbColor* palette, std::uint8_t* bgr);
using RowFromBgrFunction = void (*)(const std::uint8_t* bgr, int widthPx, std::uint8_t* row);

template <PixelFormat format>
void RowToBgrOf(const std::uint8_t* row, int widthPx, const RgbColor* palette, std::uint8_t* bgr);
template <PixelFormat format>
void RowFromBgrOf(const std::uint8_t* bgr, int widthPx, std::uint8_t* row);

// Everything the code knows of a format, in one place: its size, its
// channels, where each channel sits in a pixel, and its conversions.
struct PixelFormatInfo {
    PixelFormat format;
    std::string_view name;
    int bitsPerPixel;
    // Colour channels as a PSD document counts them (the palette index is one channel).
    int channels;
    // The sample (byte, or 16-bit number) of a pixel that holds the document's
    // channel c: red, green, blue; C, M, Y, K; L, a, b; or the one grey or index.
    std::array<int, 4> channelAt;
    RowToBgrFunction rowToBgr;
    RowFromBgrFunction rowFromBgr;
};

template <PixelFormat format>
constexpr PixelFormatInfo FormatRow(std::string_view name, int bitsPerPixel, int channels,
                                    std::array<int, 4> channelAt) {
    return {format, name, bitsPerPixel, channels, channelAt, &RowToBgrOf<format>, &RowFromBgrOf<format>};
}

// In PixelFormat's order.
inline constexpr std::array<PixelFormatInfo, 8> kPixelFormats{{
    FormatRow<PixelFormat::pf1g>("pf1g", 1, 1, {0}),
    FormatRow<PixelFormat::pf8p>("pf8p", 8, 1, {0}),
    FormatRow<PixelFormat::pf8g>("pf8g", 8, 1, {0}),
    FormatRow<PixelFormat::pf16g>("pf16g", 16, 1, {0}),
    FormatRow<PixelFormat::pf24RGB>("pf24RGB", 24, 3, {2, 1, 0}),
    FormatRow<PixelFormat::pfCMYK>("pfCMYK", 32, 4, {0, 1, 2, 3}),
    FormatRow<PixelFormat::pf48RGB>("pf48RGB", 48, 3, {0, 1, 2}),
    FormatRow<PixelFormat::pfCIELab>("pfCIELab", 24, 3, {0, 1, 2}),
}};

constexpr const PixelFormatInfo& FormatInfo(PixelFormat format) {
    return kPixelFormats[static_cast<std::size_t>(format)];
}

constexpr bool TableFollowsTheEnum() {
    for (std::size_t i = 0; i < kPixelFormats.size(); ++i) {
        if (static_cast<std::size_t>(kPixelFormats[i].format) != i) return false;
    }
    return true;
}
static_assert(TableFollowsTheEnum(), "kPixelFormats lists the formats in PixelFormat's order");

constexpr int BitsPerPixel(PixelFormat format) { return FormatInfo(format).bitsPerPixel; }
constexpr int ChannelCount(PixelFormat format) { return FormatInfo(format).channels; }
constexpr int BitsPerChannel(PixelFormat format) { return BitsPerPixel(format) / ChannelCount(format); }
constexpr int ChannelAt(PixelFormat format, int channel) {
    return FormatInfo(format).channelAt[static_cast<std::size_t>(channel)];
}

// Bytes of one packed row; 64-bit so that hostile widths cannot wrap.
constexpr std::uint64_t RowBytes(PixelFormat format, std::uint64_t widthPx) {
    return (widthPx * static_cast<std::uint64_t>(BitsPerPixel(format)) + 7) / 8;
}

constexpr std::string_view PixelFormatName(PixelFormat format) {
    return static_cast<std::size_t>(format) < kPixelFormats.size() ? FormatInfo(format).name : "unknown";
}

}  // namespace pfg
