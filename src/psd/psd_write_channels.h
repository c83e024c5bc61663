#pragma once

#include <functional>

#include "document/layer_image.h"
#include "io/output_stream.h"
#include "psd/psd_write_context.h"

namespace pfg {

// What the merged image section of one document needs.
struct PsdChannelParams {
    OutputStream& stream;
    bool large = false;  // PSB: 4-byte row counts, 8-byte channel lengths
    const PsdProgress* progress = nullptr;
    int threads = 1;  // above 1, the merged image's next strip is drawn while this one is packed
};

// The merged image section: one compression field, one table for all colour
// channels, then their rows; transparency is never part of it. (A layer's
// blocks are written through PsdBlocksAhead.)
// With progressPerChannel, reports Trunc(c ÷ channels × 100) after channel c.
void PsdWriteMergedChannels(const PsdChannelParams& params, const LayerImage& image, bool progressPerChannel);

// Rows [y0, y1) of a merged image drawn into strip, made pf24RGB and
// y1 - y0 rows high by the callee.
using PsdMergedStrips = std::function<void(int y0, int y1, LayerImage& strip)>;

// The merged image section of a pf24RGB image of width x height, the same
// bytes as PsdWriteMergedChannels, while only a strip of rows exists
// at a time: red rows go to the stream as they are drawn, green and blue rows
// wait in memory already packed, so the image is drawn once.
void PsdWriteMergedStrips(const PsdChannelParams& params, int width, int height, const PsdMergedStrips& strips,
                          bool progressPerChannel);

}  // namespace pfg
