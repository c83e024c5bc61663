#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "document/io_params.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "io/output_stream.h"

namespace pfg {

// Receives a whole percentage while a document is written.
using PsdProgress = std::function<void(int percent)>;

// The layers to write, index 0 at the bottom, mask layers included. The
// writer converts them in place (PsdConformLayers), so they are not const.
using PsdLayerList = std::vector<Layer*>;

// Colour mode, channel count and bits per channel of a document, decided by
// the pixel format of its merged image.
struct PsdDocumentFormat {
    std::uint16_t colorMode = 3;
    int channels = 3;
    int depth = 8;
};

PsdDocumentFormat PsdFormatOf(PixelFormat merged);

// What the header and the colour table take from the merged image.
struct PsdMergedShape {
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::pf24RGB;
    const Palette* palette = nullptr;  // the colour table of a pf8p image
};

// The state shared by the steps of one PsdWriteDocument call.
struct PsdWriteContext {
    OutputStream& stream;
    const IOParams& params;
    PsdLayerList& layers;
    PsdMergedShape merged;
    PsdDocumentFormat format;
    const PsdProgress* progress = nullptr;  // may be null or empty

    bool Large() const { return params.PSD_LargeDocumentFormat; }
    // Width of the section, layer info and channel data lengths.
    int LengthBytes() const { return Large() ? 8 : 4; }
    void Report(int percent) const {
        if (progress && *progress) (*progress)(percent);
    }
};

// Patches a length field after checking that the value fits its width, so a
// PSD section beyond 4 GiB fails loudly instead of wrapping into a corrupt file.
void PatchLength(OutputStream& stream, std::uint64_t fieldPosition, std::uint64_t length, int widthBytes,
                 const char* what);

}  // namespace pfg
