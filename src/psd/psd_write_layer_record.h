#pragma once

#include <cstdint>

#include "document/layer.h"
#include "psd/channel_length_slots.h"
#include "psd/psd_write_context.h"
#include "psd/psd_write_folders.h"

namespace pfg {

// The opacity byte: Trunc(Opacity × 255) with a small tolerance, so that every
// value a load produced (byte ÷ 255) is written back as the same byte and a
// template does not fade one step per save. 0.99 → 252, 0.98 → 249, 0.97 → 247.
std::uint8_t PsdOpacityByte(double opacity);

// Writes the record of one content layer; mask is the layer above it when that
// is its user mask. The channel length fields are written as 0 and their
// positions stored in slots for layerIndex.
void PsdWriteLayerRecord(PsdWriteContext& ctx, const Layer& layer, const Layer* mask, ChannelLengthSlots& slots,
                         int layerIndex);

// The record of a folder's divider or of the folder itself: an empty
// rectangle, transparency and colour channels without rows, the folder's
// name, visibility, opacity and blend mode, and its "lsct" block.
void PsdWriteFolderRecord(PsdWriteContext& ctx, const PsdRecordEntry& entry);
// The channel data of such a record, in the data pass.
void PsdWriteFolderChannels(const PsdWriteContext& ctx);

}  // namespace pfg
