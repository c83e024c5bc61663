#pragma once

namespace pfg {

// libjpeg decodes at M/8 of a picture's size, a side of s pixels becoming
// ceil(s x M / 8).
int JpegScaledSide(int sidePx, int eighths);

// The scale, in eighths, to decode a picture of widthPx x heightPx at when it
// is to be shown at neededWidthPx x neededHeightPx: the smallest of 1/8, 1/4
// and 1/2 whose decoded size still covers the needed one on both sides, so
// that the resize that follows never enlarges what a full decode would have
// shrunk; 8 (the full size) when none does.
int JpegDecodeEighths(int widthPx, int heightPx, int neededWidthPx, int neededHeightPx);

}  // namespace pfg
