/*
 * Reads a PSD or PSB document in the file's section order: header, colour mode data, image
 * resources, layer and mask information, then the merged image. The header is tested and the
 * canvas is checked against the version's limits before any section is read. All readers share one
 * TPSDReaderContext built from the header. Afterwards, layers and the composite leave their stored
 * mode for 24-bit RGB unless native formats were asked for.
 */
#include "psd/psd_read_document.h"

#include <algorithm>
#include <array>
#include <string>

#include "document/rgb_profile.h"
#include "imaging/pixel_conversion.h"
#include "io/error.h"
#include "psd/psd_read_layer_and_mask.h"
#include "psd/psd_read_merged.h"
#include "psd/psd_read_resources.h"

namespace pfg {
namespace {

// Reads and tests the header; nullopt when it is refused.
std::optional<TPSDHeader> ReadHeader(PsdByteReader& in) {
    // A stream shorter than a header is refused, like a bad header, rather than raising an error.
    if (in.Remaining() < kPsdHeaderBytes) return std::nullopt;
    std::array<std::uint8_t, kPsdHeaderBytes> bytes{};
    in.Read(bytes, "header");
    const TPSDHeader header = ParsePsdHeader(bytes);
    if (!IsAcceptablePsdHeader(header)) return std::nullopt;
    return header;
}

void CheckCanvas(const PsdByteReader& in, const TPSDHeader& h, const PsdLimits& limits) {
    // The ceiling depends on the header's version, so a PSB may declare larger sides than a PSD.
    const std::uint32_t limit = limits.MaxDimension(h.Version);
    const auto check = [&](std::uint32_t value, const char* field) {
        if (value > limit) {
            throw Error(ErrorKind::Limit, in.Name() + ": canvas " + field + " " + std::to_string(value) +
                                              " exceeds the limit of " + std::to_string(limit) + " for version " +
                                              std::to_string(h.Version));
        }
    };
    check(h.Columns, "width");
    check(h.Rows, "height");
}

void SetParams(IOParams& params, const TPSDHeader& h) {
    params.Width = static_cast<int>(h.Columns);
    params.Height = static_cast<int>(h.Rows);
    params.BitsPerSample = h.Depth;
    params.SamplesPerPixel = h.Channels;
    // These defaults are in place before the image resources are read.
    params.DpiX = 96;
    params.DpiY = 96;
    params.PSD_Resolution.reset();
}

// Loading converts every mode but RGB and bitmap to RGB pixels; a profile of
// another colour space (bytes 16 to 19 of an ICC header) then describes
// nothing in the document, and written into an RGB file it makes other
// programs fail to build a colour transform.
void DropUnfittingProfile(IOParams& params, const TPSDHeader& h) {
    // A native pixel format keeps the stored mode, so the profile still describes the pixels.
    if (params.IsNativePixelFormat || h.Mode == kPsdRgb || h.Mode == kPsdBitmap) return;
    DropProfileUnlessRgb(params);
}

void ToWorkingFormat(LayerImage& image, bool native) {
    if (native || image.IsEmpty()) return;
    // 1-bit grey and 24-bit RGB are kept as they are; every other format is converted to 24-bit
    // RGB.
    if (image.Format() == PixelFormat::pf1g || image.Format() == PixelFormat::pf24RGB) return;
    ConvertPixelFormat(image, PixelFormat::pf24RGB);
}

}  // namespace

void PsdReadDocument(InputStream& stream, LayerImage* merged, IOParams& params, PsdLayerList* layers,
                     bool loadLayers, PsdProgress& progress, const PsdLimits& limits) {
    // Zero is reported before the header is read, so a refused file still gets one progress call.
    if (progress.callback) progress.callback(0);
    PsdByteReader in(stream);
    const auto header = ReadHeader(in);
    if (!header) {
        progress.abort = true;
        return;
    }
    CheckCanvas(in, *header, limits);
    SetParams(params, *header);
    TPSDReaderContext ctx{.Stream = in,
                          .params = params,
                          .XProgress = progress,
                          .limits = limits,
                          .header = *header,
                          .colormap = std::nullopt,
                          .transpindex = -1,
                          .layers = layers,
                          .LoadLayers = loadLayers,
                          .MergedBitmap = merged};

    PsdReadColorModeData(ctx);
    // Cleared between the colour mode data and the image resources, so nothing left by the former
    // carries into the latter.
    ctx.transpindex = -1;
    PsdReadImageResources(ctx);
    PsdReadLayerAndMaskInfo(ctx);
    const bool layersPlaced = loadLayers && layers && !layers->empty();
    // Only the bottom layer's position is tested: an offset there calls PsdRequireCanvasBacked
    // before it is decided whether the merged image is read.
    if (layersPlaced && (layers->front()->PosX != 0 || layers->front()->PosY != 0)) PsdRequireCanvasBacked(ctx);
    if (PsdWantsMergedImage(ctx)) PsdReadMergedImage(ctx);

    // Colour management is off: the plain conversion, keeping the transparency.
    if (layers) {
        for (auto& layer : *layers) {
            // Masks are skipped and stay in the format they were decoded in.
            if (!layer->IsMask) ToWorkingFormat(layer->Image, params.IsNativePixelFormat);
        }
    }
    if (merged) ToWorkingFormat(*merged, params.IsNativePixelFormat);
    // This runs after the conversions and tests the header's mode, not the pixels' current format.
    DropUnfittingProfile(params, *header);
}

}  // namespace pfg
