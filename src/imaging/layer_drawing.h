#pragma once

#include "document/layer_image.h"
#include "document/layered_document.h"

namespace pfg {

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The smallest rectangle holding every layer (hidden and mask layers too); a
// Cropped layer counts only inside layer 0's rectangle.
PixelRect DocumentExtent(const LayeredDocument& document);

// Draws all layers into a new pf24RGB canvas of the document's extent, filled
// with the document's Background first. The flatten and the merged image of a
// PSD save both come from here, so that they can never disagree.
LayerImage DrawLayers(const LayeredDocument& document, PixelRect* extent = nullptr);

// DrawLayers for a document about to be flattened: when layer 0 alone would
// fill the canvas (opaque RGB covering the whole extent, no mask above it),
// its pixels become the canvas instead of being copied, and layer 0 is left
// empty. Otherwise the document is untouched. The pixels are DrawLayers' own.
LayerImage DrawLayersTakingBase(LayeredDocument& document, PixelRect* extent = nullptr);

// Rows [y0, y1) of the canvas DrawLayers gives for extent (the document's),
// drawn into strip, which is made extent.width x (y1 - y0) pf24RGB when it is
// not already: a writer can then hold a few rows instead of the whole picture.
void DrawLayerRows(const LayeredDocument& document, const PixelRect& extent, int y0, int y1, LayerImage& strip);

}  // namespace pfg
