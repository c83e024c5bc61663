#pragma once

#include "psd/psd_reader_context.h"

namespace pfg {

// The merged composite at the end of the file, read into ctx.MergedBitmap:
// one compression code, the row counts of all channels, then every channel's
// rows in channel order. Channels past the ones the mode maps are not read.
void PsdReadMergedImage(TPSDReaderContext& ctx);

// Whether the merged composite is read at all: a target is present, no layers
// came out, the thumbnail did not take its place and no single layer was asked for.
bool PsdWantsMergedImage(const TPSDReaderContext& ctx);

// Before a canvas-sized picture is made up behind layers that do not start at
// the canvas corner: the merged image that follows must be able to fill the
// canvas by the rules every plane meets, and the pixels must fit the load's
// budget. Leaves the reader where it was; raises pfg::Error otherwise.
void PsdRequireCanvasBacked(TPSDReaderContext& ctx);

}  // namespace pfg
