#pragma once

#include "document/io_params.h"
#include "document/layer_image.h"
#include "io/output_stream.h"
#include "psd/psd_write_channels.h"
#include "psd/psd_write_context.h"

namespace pfg {

// Writes a whole PSD (or PSB when params.PSD_LargeDocumentFormat is set) at the
// stream's current position, which must be its end. The merged image decides
// the size, colour mode and depth; the layers are conformed to it in place.
void PsdWriteDocument(OutputStream& stream, const IOParams& params, const PsdProgress& progress,
                      PsdLayerList& layers, const LayerImage& merged);

// The same for a pf24RGB merged image of width x height that is drawn a strip
// at a time while its section is written, so it never exists whole (see
// PsdWriteMergedStrips). The bytes are those of the overload above.
void PsdWriteDocument(OutputStream& stream, const IOParams& params, const PsdProgress& progress,
                      PsdLayerList& layers, int width, int height, const PsdMergedStrips& strips);

}  // namespace pfg
