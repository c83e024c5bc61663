#include "imaging/preview_jpeg.h"

#include <string>
#include <vector>

#include "document/error.h"
#include "imaging/file_bytes.h"
#include "imaging/jpeg_codec.h"

namespace pfg {
namespace {

constexpr int kPreviewDpi = 72;
constexpr int kPreviewQuality = 70;
constexpr int kPreviewSmoothing = 3;

void Pump(const std::function<void()>& pump) {
    if (pump) pump();
}

}  // namespace

void SavePreviewJpeg(LayeredDocument& document, const std::filesystem::path& file, const std::function<void()>& pump) {
    IOParams& params = document.Params();
    params.DpiX = kPreviewDpi;
    params.DpiY = kPreviewDpi;
    params.JPEG_Quality = kPreviewQuality;
    params.JPEG_Smooth = kPreviewSmoothing;
    Pump(pump);

    JpegEncodeOptions options;
    options.quality = params.JPEG_Quality;
    options.smoothing = params.JPEG_Smooth;
    options.previewSampling = true;
    options.writeJfifDensity = true;
    options.dpiX = params.DpiX;
    options.dpiY = params.DpiY;
    options.metadata = &params;
    std::vector<std::uint8_t> bytes;
    try {
        bytes = EncodeJpeg(document.Layers(0).Image, options);
    } catch (const Error& e) {
        throw Error(e.Kind(), DisplayPath(file) + ": " + e.what());
    }
    WriteFileReplacing(file, bytes);

    const auto utf8 = file.u8string();
    params.FileName.assign(utf8.begin(), utf8.end());
    params.FileType = kFileTypeJpeg;
    Pump(pump);
}

}  // namespace pfg
