#pragma once

#include "document/layered_document.h"

namespace pfg {

// Flattens all layers into layer 0 at full size, positioned at the extent's corner.
void LayersMergeAll(LayeredDocument& document);

}  // namespace pfg
