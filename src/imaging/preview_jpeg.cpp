/*
 * Writes a document's pixels as a JPEG preview with fixed density, quality and smoothing.
 * WritePreview stores those values in the document's IOParams, encodes through a function the
 * caller supplies, writes the bytes, and then records the file name and type in the same params.
 * SavePreviewJpeg encodes layer 0 as it stands. FlattenToPreviewJpeg either merges every layer
 * first or, given more than one thread, encodes rows while FlattenAlongside draws them.
 */
#include "imaging/preview_jpeg.h"

#include <string>
#include <vector>

#include "imaging/flatten_alongside.h"
#include "imaging/jpeg_codec.h"
#include "imaging/layers_merge_all.h"
#include "io/error.h"
#include "io/file_bytes.h"
#include "io/path_text.h"

namespace pfg {
namespace {

constexpr int kPreviewDpi = 72;
constexpr int kPreviewQuality = 70;
constexpr int kPreviewSmoothing = 3;

void Pump(const std::function<void()>& pump) {
    if (pump) pump();
}

// The preview values go into params as well as into the options, and metadata points at params, so
// the encoder reads the document's own metadata.
JpegEncodeOptions PreviewOptions(IOParams& params) {
    params.DpiX = kPreviewDpi;
    params.DpiY = kPreviewDpi;
    params.JPEG_Quality = kPreviewQuality;
    params.JPEG_Smooth = kPreviewSmoothing;
    JpegEncodeOptions options;
    options.quality = params.JPEG_Quality;
    options.smoothing = params.JPEG_Smooth;
    options.previewSampling = true;
    options.writeJfifDensity = true;
    options.dpiX = params.DpiX;
    options.dpiY = params.DpiY;
    options.metadata = &params;
    return options;
}

// Encodes through encode, writes the file and notes it in the document.
template <typename Encode>
void WritePreview(LayeredDocument& document, const std::filesystem::path& file, const std::function<void()>& pump,
                  Encode encode) {
    IOParams& params = document.Params();
    const JpegEncodeOptions options = PreviewOptions(params);
    Pump(pump);
    std::vector<std::uint8_t> bytes;
    try {
        // Encoder errors are rethrown with the same kind and with the file's display path in
        // front.
        bytes = encode(options);
    } catch (const Error& e) {
        throw Error(e.Kind(), DisplayPath(file) + ": " + e.what());
    }
    WriteFileReplacing(file, bytes);

    // The name and type are set only after the bytes are written, so a failed encode or write
    // leaves them as they were.
    params.FileName = PathToUtf8(file);
    params.FileType = kFileTypeJpeg;
    Pump(pump);
}

}  // namespace

void SavePreviewJpeg(LayeredDocument& document, const std::filesystem::path& file, const std::function<void()>& pump) {
    WritePreview(document, file, pump,
                 [&](const JpegEncodeOptions& options) { return EncodeJpeg(document.Layers(0).Image, options); });
}

void FlattenToPreviewJpeg(LayeredDocument& document, const std::filesystem::path& file, int threads,
                          const std::function<void()>& pump) {
    // With one thread or fewer, the layers are merged first and layer 0 is then saved as an
    // ordinary preview.
    if (threads <= 1) {
        LayersMergeAll(document);
        SavePreviewJpeg(document, file, pump);
        return;
    }
    WritePreview(document, file, pump, [&](const JpegEncodeOptions& options) {
        return FlattenAlongside(document, DocumentPage(document), [&](const LayerImage& picture, const RowWait& wait) {
            // The encoder gets a copy of the options with awaitRows set to wait, so it can wait
            // until FlattenAlongside has drawn the rows it needs.
            JpegEncodeOptions waiting = options;
            waiting.awaitRows = wait;
            return EncodeJpeg(picture, waiting);
        });
    });
}

}  // namespace pfg
