#pragma once

#include "document/layered_document.h"
#include "imaging/layer_drawing.h"

namespace pfg {

// Flattens all layers into layer 0, which then holds the page's picture at
// the page's corner. A one-layer document is flattened like any other, so its
// transparency meets the background too.
void LayersMergeAll(LayeredDocument& document, const PixelRect& page);
// The document's own page (DocumentPage).
void LayersMergeAll(LayeredDocument& document);

// The end of LayersMergeAll: every layer goes and layer 0 becomes picture, the
// page's flattened pixels, at the page's corner.
void KeepOnlyPicture(LayeredDocument& document, LayerImage picture, const PixelRect& page);

}  // namespace pfg
