#pragma once

#include "document/io_params.h"
#include "document/layer_image.h"
#include "io/input_stream.h"
#include "psd/psd_limits.h"
#include "psd/psd_progress.h"
#include "psd/psd_reader_context.h"

namespace pfg {

// Reads one PSD or PSB document from the stream's current position: fills
// params, appends the layers (file order, bottom first, masks directly above
// their owners) to layers when given, and fills merged with the composite when
// no layers came out. A refused header sets progress.abort and reads nothing
// more. Damaged, truncated or over-limit files raise pfg::Error naming the
// file and the field.
void PsdReadDocument(InputStream& stream, LayerImage* merged, IOParams& params, PsdLayerList* layers,
                     bool loadLayers, PsdProgress& progress, const PsdLimits& limits = PsdLimits{});

}  // namespace pfg
