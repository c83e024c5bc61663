#pragma once

#include <vector>

#include "psd/psd_layer_record.h"
#include "psd/psd_reader_context.h"

namespace pfg {

// Decodes the channel data that follows the records (starting at
// channelDataStart) and appends one layer per record to ctx.layers, each user
// mask as a hidden mask layer directly above its owner. Every plane is read
// from its own offset (the start plus the lengths of the channels before it),
// so a plane that is not decoded, or decodes short, never shifts the next.
// Layers without pixels are dropped with their masks.
void PsdReadLayerChannels(TPSDReaderContext& ctx, const std::vector<PsdLayerRecord>& records,
                          std::uint64_t channelDataStart);

// Removes every layer whose image is empty; a mask directly above a removed
// layer goes with it.
void PsdDropEmptyLayers(PsdLayerList& layers);

}  // namespace pfg
