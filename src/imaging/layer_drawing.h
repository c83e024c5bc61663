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

}  // namespace pfg
