#pragma once

#include <cstdint>

#include "psd/psd_write_context.h"

namespace pfg {

// The pixel format the content layers of a document take.
PixelFormat PsdLayerFormat(std::uint16_t colorMode, int depth);

// Brings every layer into the form its record describes: content layers in the
// document's pixel format, mask layers in pf8g, and (outside bitmap mode) every
// image with an AlphaChannel, created opaque where missing. The changes stay.
// In indexed mode, palette (the file's one colour table) is the one every
// content layer is mapped onto.
void PsdConformLayers(PsdLayerList& layers, std::uint16_t colorMode, int depth, const Palette* palette = nullptr);

}  // namespace pfg
