#include "psd/psd_saver.h"

#include <algorithm>
#include <cctype>

#include "imaging/layer_drawing.h"
#include "imaging/pixel_conversion.h"
#include "psd/atomic_file_writer.h"
#include "psd/psd_indexed_palette.h"
#include "psd/output_stream.h"
#include "psd/psd_write_document.h"

namespace pfg {

namespace {

bool HasPsbExtension(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".psb";
}

void FinishSave(const LayeredDocument& document) {
    document.ReportProgress(100);
    document.ReportFinishWork();
}

void WriteDocument(LayeredDocument& document, OutputStream& stream) {
    // The merged image comes from the same drawing as a flatten, so the file's
    // composite always matches what the preview shows.
    LayerImage merged = DrawLayers(document);
    const LayerImage& base = document.Layers(0).Image;
    if (base.Format() == PixelFormat::pf8p) {
        // The file's colour table is the merged image's; it must be layer 0's own palette.
        ConformToPalette(merged, base.GetPalette());
    } else {
        ConvertPixelFormat(merged, base.Format());
    }
    PsdLayerList layers;
    layers.reserve(static_cast<std::size_t>(document.LayersCount()));
    for (int i = 0; i < document.LayersCount(); ++i) layers.push_back(&document.Layers(i));
    const PsdProgress progress = [&document](int percent) { document.ReportProgress(percent); };
    PsdWriteDocument(stream, document.Params(), progress, layers, merged);
    stream.Flush();
}

}  // namespace

void SaveToStreamPSD(LayeredDocument& document, OutputStream& stream) {
    try {
        WriteDocument(document, stream);
    } catch (...) {
        FinishSave(document);
        throw;
    }
    FinishSave(document);
}

void SaveToFilePSD(LayeredDocument& document, const std::filesystem::path& file) {
    IOParams& params = document.Params();
    params.PSD_LargeDocumentFormat = HasPsbExtension(file);
    AtomicFileWriter writer(file);
    SaveToStreamPSD(document, writer.Stream());
    writer.Commit();
    params.FileName = file.string();
    params.FileType = kFileTypePsd;
}

}  // namespace pfg
