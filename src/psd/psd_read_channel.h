#pragma once

#include <string>

#include "document/layer_image.h"
#include "psd/psd_pixel_mapping.h"
#include "psd/psd_plane.h"
#include "psd/psd_reader_context.h"

namespace pfg {

// One plane to decode: its size, the depth its rows are stored at, and a label
// for error messages ("layer 2 'Sky' channel 1").
struct PsdPlaneShape {
    int widthPx = 0;
    int heightPx = 0;
    int storedDepth = 8;
    std::string label;
};

// Decodes one plane into target: colour ids into the pixels, alpha ids into
// the AlphaChannel. The target is (re)allocated in the mapping's format unless
// it already has that size and format, so the planes of one layer fill one
// image. Ids the mapping does not name are left to the caller to skip.
void PsdReadChannel(TPSDReaderContext& ctx, LayerImage& target, const PsdPixelMapping& mapping, int channelId,
                    const PsdPlaneShape& shape, PsdPlane& plane);

// Decodes one plane into target's AlphaChannel (created filled with 255 when
// absent) and marks the plane as holding real transparency.
void PsdReadAlphaPlane(TPSDReaderContext& ctx, LayerImage& target, const PsdPlaneShape& shape, PsdPlane& plane);

}  // namespace pfg
