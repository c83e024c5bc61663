#pragma once

#include "document/layer_image.h"

namespace pfg {

// An indexed PSD has one colour table for the whole file, so every indexed
// layer must use the merged image's palette. Re-expresses the image as pf8p
// indices into palette (nearest colour by squared RGB distance), keeping its
// AlphaChannel. An image already on that palette is left as it is.
void ConformToPalette(LayerImage& image, const Palette& palette);

}  // namespace pfg
