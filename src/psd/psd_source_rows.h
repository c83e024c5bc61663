#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "document/alpha_channel.h"
#include "document/layer_image.h"

namespace pfg {

// Bytes of one colour-channel row as the file stores it: ceil(width × bits ÷ 8).
std::size_t PsdColorRowBytes(const LayerImage& image);
// Bytes of one transparency row at the document depth (8 or 16 bits).
std::size_t PsdAlphaRowBytes(int widthPx, int depth);

// Channel c of row y in file order: pf24RGB's blue-green-red bytes reordered
// to red, green, blue; L*a*b*'s signed a and b shifted by 128; 16-bit samples
// big-endian; 1-bit rows inverted (the file's 1 is black). out must be
// exactly PsdColorRowBytes(image) long.
void PsdBuildColorRow(const LayerImage& image, int channel, int y, std::span<std::uint8_t> out);
// A transparency row; at depth 16 every byte v becomes the sample v × 257.
void PsdBuildAlphaRow(const AlphaChannel& alpha, int y, int depth, std::span<std::uint8_t> out);

}  // namespace pfg
