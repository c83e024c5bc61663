#pragma once

namespace pfg {

// libjpeg decodes at M/8 of a picture's size for M from 1 to 8, a side of s
// pixels becoming ceil(s x M / 8), for a fraction of a full decode's work.
int JpegScaledSide(int sidePx, int eighths);

// The smallest M/8 whose decoded size is still at least neededWidthPx x
// neededHeightPx, so that the resize that follows only ever shrinks or keeps
// what it had before; 8 (the full size) when even that is smaller.
int JpegDecodeEighths(int widthPx, int heightPx, int neededWidthPx, int neededHeightPx);

}  // namespace pfg
