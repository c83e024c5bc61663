// The picture loader's decoders and content probes on arbitrary bytes: every
// decoder is tried whatever the probes say, as a photo under a wrong
// extension would be, and the PSD entry loads the composite as the loader does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "document/layered_document.h"
#include "fuzz_limits.h"
#include "imaging/jpeg_codec.h"
#include "imaging/png_codec.h"
#include "io/error.h"
#include "io/input_stream.h"
#include "psd/psd_loader.h"
#include "psd/psd_picture_format.h"

namespace {

void CheckPicture(const pfg::LayerImage& image) {
    if (image.Format() != pfg::PixelFormat::pf24RGB || image.Width() < 1 || image.Height() < 1) std::abort();
    const pfg::AlphaChannel* alpha = image.AlphaOrNull();
    if (alpha && (alpha->Width() != image.Width() || alpha->Height() != image.Height())) std::abort();
}

template <class Decode>
void TryDecode(Decode&& decode) {
    try {
        CheckPicture(decode());
    } catch (const pfg::Error&) {
    }
}

void TryPsdComposite(std::span<const std::uint8_t> data) {
    pfg::LayeredDocument document;
    document.Params().PSD_LoadLayers = false;
    pfg::MemoryInputStream stream(data, "fuzz.psd");
    try {
        pfg::LoadFromStreamPSD(document, stream, pfg::fuzz::FuzzPsdLimits());
    } catch (const pfg::Error&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    int recognised = 0;
    for (const pfg::PictureFormat& format : pfg::AllPictureFormats()) {
        if (format.probe && format.probe(bytes)) ++recognised;
    }
    if (recognised > 1) std::abort();  // the magic numbers exclude each other
    TryDecode([&] { return pfg::DecodeJpeg(bytes, "fuzz.jpg", pfg::fuzz::kFuzzMaxPicturePixels); });
    TryDecode([&] { return pfg::DecodePng(bytes, "fuzz.png", pfg::fuzz::kFuzzMaxPicturePixels); });
    if (pfg::PsdPictureFormat().probe(bytes)) TryPsdComposite(bytes);
    return 0;
}
