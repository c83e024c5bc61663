#pragma once

#include "psd/psd_reader_context.h"

namespace pfg {

// The layer and mask information section: the layer records and their channel
// data, read from the ordinary layer information or, when that is empty, from
// an "Lr16" block among the section's additional layer information (where
// Photoshop keeps the layers of 16-bit documents). Always leaves the reader at
// the end of the section.
void PsdReadLayerAndMaskInfo(TPSDReaderContext& ctx);

}  // namespace pfg
