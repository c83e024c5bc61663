#pragma once

#include "psd/psd_write_context.h"

namespace pfg {

// Layer and mask information: section length, layer info, an empty global
// layer mask info.
void PsdWriteLayerAndMaskInfo(PsdWriteContext& ctx);

// Layer info: length, count, one record per content layer (its mask layer
// above it stored as its user mask), then the channel data of every record.
// Bitmap documents store no layers: the length stays 0.
void PsdWriteLayerInfo(PsdWriteContext& ctx);

}  // namespace pfg
