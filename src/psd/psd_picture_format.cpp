/*
 * Registers PSD with the picture loader: a probe that is the header test, and a decoder that runs
 * the full PSD load on an in-memory document and returns its composite as pf24RGB.
 */
#include "psd/psd_picture_format.h"

#include <string>
#include <vector>

#include "imaging/pixel_conversion.h"
#include "io/error.h"
#include "io/input_stream.h"
#include "psd/psd_header.h"
#include "psd/psd_loader.h"

namespace pfg {
namespace {

bool ProbePsd(std::span<const std::uint8_t> head) { return PsdProbe(head); }

LayerImage DecodePsd(std::span<const std::uint8_t> data, std::string_view sourceName) {
    MemoryInputStream stream(data, std::string(sourceName));
    LayeredDocument document;
    // With layer loading off, the load reads the composite into the current layer's image instead
    // of adding layers.
    document.Params().PSD_LoadLayers = false;
    if (!LoadFromStreamPSD(document, stream)) {
        throw Error(ErrorKind::Unsupported, std::string(sourceName) +
                                                ": not a PSD document of a supported version, depth or mode");
    }
    LayerImage image = std::move(document.Layers(0).Image);
    // An empty image is returned as it is, without conversion.
    if (image.Format() != PixelFormat::pf24RGB && !image.IsEmpty()) ConvertPixelFormat(image, PixelFormat::pf24RGB);
    return image;
}

}  // namespace

const PictureFormat& PsdPictureFormat() {
    static const PictureFormat format{"PSD", {".psd", ".psb"}, &ProbePsd, &DecodePsd};
    return format;
}

std::span<const PictureFormat> AllPictureFormats() {
    // Built once, on first call, as the default formats followed by PSD.
    static const std::vector<PictureFormat> formats = [] {
        std::vector<PictureFormat> all(DefaultPictureFormats().begin(), DefaultPictureFormats().end());
        all.push_back(PsdPictureFormat());
        return all;
    }();
    return formats;
}

}  // namespace pfg
