#pragma once

#include "document/layer_image.h"

namespace pfg {

// Converts the image in place to the target format, keeping its AlphaChannel.
// Every format converts to and from pf24RGB; other pairs go through pf24RGB.
// CMYK is taken as the PSD stores it (255 = no ink), L*a*b* is D50 to sRGB by
// the standard formulas, pf1g set bit = white, 16-bit samples by their high byte.
void ConvertPixelFormat(LayerImage& image, PixelFormat target);

}  // namespace pfg
