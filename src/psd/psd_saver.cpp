#include "psd/psd_saver.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "imaging/layer_drawing.h"
#include "imaging/pixel_conversion.h"
#include "io/atomic_file_writer.h"
#include "io/output_stream.h"
#include "psd/psd_indexed_palette.h"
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

// Conforming an RGB document whose layers are all pf24RGB (and masks pf8g)
// only gives them transparency planes of 255, which draw as before: its
// merged image can then be drawn while it is written, a strip at a time,
// instead of being held whole next to the layers.
bool DrawsWhileWriting(const LayeredDocument& document) {
    for (int i = 0; i < document.LayersCount(); ++i) {
        const Layer& layer = document.Layers(i);
        if (layer.Image.Format() != (layer.IsMask ? PixelFormat::pf8g : PixelFormat::pf24RGB)) return false;
    }
    return document.Layers(0).Image.Format() == PixelFormat::pf24RGB && !document.Layers(0).IsMask;
}

// The picture a file stores, from the origin where the records' coordinates
// start: the canvas of the file the document came from, or for a document
// made in memory the area up to layer 0's far corner (layer 0's rectangle
// when it lies at the origin, as loads and flattens leave it). Layers beyond
// it stay whole in their records; the merged image is cut to the canvas.
PixelRect SavedCanvas(const LayeredDocument& document) {
    const IOParams& params = document.Params();
    if (params.Width > 0 && params.Height > 0) return {0, 0, params.Width, params.Height};
    const Layer& base = document.Layers(0);
    const auto edge = [](std::int64_t far) { return static_cast<int>(std::clamp<std::int64_t>(far, 0, INT32_MAX)); };
    return {0, 0, edge(std::int64_t{base.PosX} + base.Width()), edge(std::int64_t{base.PosY} + base.Height())};
}

void WriteDocument(LayeredDocument& document, OutputStream& stream) {
    PsdLayerList layers;
    layers.reserve(static_cast<std::size_t>(document.LayersCount()));
    for (int i = 0; i < document.LayersCount(); ++i) layers.push_back(&document.Layers(i));
    const PsdProgress progress = [&document](int percent) { document.ReportProgress(percent); };
    const PixelRect canvas = SavedCanvas(document);
    if (DrawsWhileWriting(document)) {
        PsdWriteDocument(stream, document.Params(), progress, layers, canvas.width, canvas.height,
                         [&, plan = BuildDrawPlan(document)](int y0, int y1, LayerImage& strip) {
                             DrawLayerRows(document, plan, canvas, y0, y1, strip);
                         });
        stream.Flush();
        return;
    }
    // The merged image comes from the same drawing as a flatten, so the file's
    // composite always matches what the preview shows.
    LayerImage merged;
    DrawLayerRows(document, canvas, 0, canvas.height, merged);
    const LayerImage& base = document.Layers(0).Image;
    if (base.Format() == PixelFormat::pf8p) {
        // The file's colour table is the merged image's; it must be layer 0's own palette.
        ConformToPalette(merged, base.GetPalette());
    } else {
        ConvertPixelFormat(merged, base.Format());
    }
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
