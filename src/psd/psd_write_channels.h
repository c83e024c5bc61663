#pragma once

#include <functional>

#include "document/layer_image.h"
#include "io/output_stream.h"
#include "psd/channel_length_slots.h"
#include "psd/psd_write_context.h"

namespace pfg {

// What every channel block of one document shares.
struct PsdChannelParams {
    OutputStream& stream;
    bool large = false;  // PSB: 4-byte row counts, 8-byte channel lengths
    int depth = 8;       // document bits per channel: 1, 8 or 16
    const PsdProgress* progress = nullptr;
    int threads = 1;  // above 1, the merged image's next strip is drawn while this one is packed
};

// With slots (a layer): one PackBits block for the AlphaChannel when the image
// has one, one per colour channel, one for the user mask when given, each
// block's length patched into the layer's next slot. Without slots (the
// merged image): one compression field, one table for all colour channels,
// then their rows; transparency and mask are never part of it.
// With progressPerChannel, reports Trunc(c ÷ channels × 100) after channel c.
void PsdWriteChannels(const PsdChannelParams& params, const LayerImage& image, const LayerImage* mask,
                      const ChannelLengthSlots* slots, int layerIndex, bool progressPerChannel);

// Rows [y0, y1) of a merged image drawn into strip, made pf24RGB and
// y1 - y0 rows high by the callee.
using PsdMergedStrips = std::function<void(int y0, int y1, LayerImage& strip)>;

// The merged image section of a pf24RGB image of width x height, the same
// bytes as PsdWriteChannels without slots, while only a strip of rows exists
// at a time: red rows go to the stream as they are drawn, green and blue rows
// wait in memory already packed, so the image is drawn once.
void PsdWriteMergedStrips(const PsdChannelParams& params, int width, int height, const PsdMergedStrips& strips,
                          bool progressPerChannel);

}  // namespace pfg
