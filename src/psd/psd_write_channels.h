#pragma once

#include "document/layer_image.h"
#include "psd/channel_length_slots.h"
#include "psd/output_stream.h"
#include "psd/psd_write_context.h"

namespace pfg {

// What every channel block of one document shares.
struct PsdChannelParams {
    OutputStream& stream;
    bool large = false;  // PSB: 4-byte row counts, 8-byte channel lengths
    int depth = 8;       // document bits per channel: 1, 8 or 16
    const PsdProgress* progress = nullptr;
};

// With slots (a layer): one PackBits block for the AlphaChannel when the image
// has one, one per colour channel, one for the user mask when given, each
// block's length patched into the layer's next slot. Without slots (the
// merged image): one compression field, one table for all colour channels,
// then their rows; transparency and mask are never part of it.
// With progressPerChannel, reports Trunc(c ÷ channels × 100) after channel c.
void PsdWriteChannels(const PsdChannelParams& params, const LayerImage& image, const LayerImage* mask,
                      const ChannelLengthSlots* slots, int layerIndex, bool progressPerChannel);

}  // namespace pfg
