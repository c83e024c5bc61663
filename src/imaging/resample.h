#pragma once

#include "document/layer_image.h"

namespace pfg {

enum class ResampleFilter { NearestNeighbour, CubicBSpline };

// Resizes a pf24RGB image (and its AlphaChannel) to widthPx x heightPx with the
// filter; pf8g and pfCMYK work the same way, channel by channel, and other formats
// raise ErrorKind::Unsupported. An image already at that size is left untouched.
// Sizes below 1 are refused with ErrorKind::Limit.
void ResampleImage(LayerImage& image, int widthPx, int heightPx, ResampleFilter filter);

}  // namespace pfg
