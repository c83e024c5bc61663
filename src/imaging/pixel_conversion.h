#pragma once

#include <cstdint>
#include <span>

#include "document/layer_image.h"

namespace pfg {

// Converts the image in place to the target format, keeping its AlphaChannel.
// Every format converts to and from pf24RGB; other pairs go through pf24RGB.
// CMYK is taken as the PSD stores it (255 = no ink), L*a*b* is D50 to sRGB by
// the standard formulas, pf1g set bit = white, 16-bit samples by their high byte.
void ConvertPixelFormat(LayerImage& image, PixelFormat target);

// A converted copy; the source stays as it is.
LayerImage ConvertedCopy(const LayerImage& image, PixelFormat target);

// Row forms for code that walks an image once (drawing, encoders) and should not
// hold a second full-size copy. bgr holds Width() pixels as blue, green, red.
void RowToBgr(const LayerImage& image, int y, std::span<std::uint8_t> bgr);
// Writes row y of the image in its own format; pf8p rows index the fixed
// 3-3-2 palette, which the caller puts into the image.
void RowFromBgr(std::span<const std::uint8_t> bgr, LayerImage& image, int y);

}  // namespace pfg
