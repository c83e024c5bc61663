#pragma once

#include "document/io_params.h"
#include "document/layer_image.h"
#include "psd/output_stream.h"
#include "psd/psd_write_context.h"

namespace pfg {

// Writes a whole PSD (or PSB when params.PSD_LargeDocumentFormat is set) at the
// stream's current position, which must be its end. The merged image decides
// the size, colour mode and depth; the layers are conformed to it in place.
void PsdWriteDocument(OutputStream& stream, const IOParams& params, const PsdProgress& progress,
                      PsdLayerList& layers, const LayerImage& merged);

}  // namespace pfg
