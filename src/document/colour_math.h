#pragma once

#include <cstdint>

#include "document/rgb_color.h"

namespace pfg {

// Grey level of a colour by the Rec. 601 luma weights, rounded; a grey colour
// gives its own level back, which keeps grey round trips lossless.
constexpr std::uint8_t Luminance(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return static_cast<std::uint8_t>((red * 299 + green * 587 + blue * 114 + 500) / 1000);
}
constexpr std::uint8_t Luminance(RgbColor c) { return Luminance(c.red, c.green, c.blue); }

// CMYK bytes as a PSD (and an Adobe JPEG) stores them: 255 means no ink, so the
// stored byte is 255 - ink and each colour is its stored byte scaled by black's.
constexpr std::uint8_t ScaleByBlack(std::uint8_t stored, std::uint8_t storedBlack) {
    return static_cast<std::uint8_t>((stored * storedBlack + 127) / 255);
}

// L*a*b* bytes (L scaled 0..255 for 0..100, a and b signed) relative to the D50
// white, to sRGB and back, through the Bradford-adapted sRGB matrices.
RgbColor LabToRgb(std::uint8_t lightness, std::int8_t a, std::int8_t b);
void RgbToLab(RgbColor color, std::uint8_t& lightness, std::int8_t& a, std::int8_t& b);

// The fixed palette that pf24RGB converts to pf8p with: 3 bits of red, 3 of
// green, 2 of blue. It needs no image analysis, so a conversion is one pass.
RgbColor Palette332Entry(int index);
std::uint8_t Palette332Index(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

}  // namespace pfg
