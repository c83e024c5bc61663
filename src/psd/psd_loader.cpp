#include "psd/psd_loader.h"

#include <algorithm>
#include <string>

#include "io/error.h"
#include "io/input_stream.h"
#include "io/path_text.h"
#include "psd/psd_read_document.h"

namespace pfg {
namespace {

void RequireCurrentBitmap(const LayeredDocument& document) {
    if (document.LayersCurrent() < 0 || document.LayersCurrent() >= document.LayersCount()) {
        throw Error(ErrorKind::Internal, "Active layer does not contain bitmap");
    }
}

// The file's bottom layer does not start at the canvas origin: layer t becomes
// a transparent, locked background of the canvas size so the file's layers
// keep their places relative to the canvas.
void MakeUpBackground(Layer& layer, const IOParams& params) {
    layer.SetDefaults();
    layer.Locked = true;
    layer.Image.Allocate(params.Width, params.Height, PixelFormat::pf24RGB);
    layer.Image.SetAlpha(std::make_unique<AlphaChannel>(params.Width, params.Height, 0));
}

// Adds an empty layer on top and makes it current; unlike LayersAdd it does
// not allocate an image that would be replaced at once.
int AddEmptyLayer(LayeredDocument& document) {
    const int index = document.LayersCount();
    document.LayersInsert(index, std::make_unique<Layer>());
    document.SetLayersCurrent(index);
    return index;
}

void PlaceLayers(LayeredDocument& document, PsdLayerList& read, bool replace) {
    int t = replace ? 0 : AddEmptyLayer(document);
    if (read.front()->PosX != 0 || read.front()->PosY != 0) {
        MakeUpBackground(document.Layers(t), document.Params());
        t = AddEmptyLayer(document);
    }
    for (std::size_t i = 0; i < read.size(); ++i) {
        if (i > 0) t = AddEmptyLayer(document);
        document.Layers(t) = std::move(*read[i]);
    }
}

// The transparency of a single read layer, placed at the layer's position in
// a plane of the merged image's size; outside the layer it is 0.
void CutMergedByLayer(LayerImage& image, const Layer& layer) {
    auto plane = std::make_unique<AlphaChannel>(image.Width(), image.Height(), 0);
    const AlphaChannel* source = layer.Image.AlphaOrNull();
    // In 64 bits: a layer's corner may be any 32-bit value from the file.
    for (int y = 0; y < image.Height(); ++y) {
        const std::int64_t sy = std::int64_t{y} - layer.PosY;
        if (sy < 0 || sy >= layer.Image.Height()) continue;
        std::uint8_t* row = plane->Row(y);
        for (int x = 0; x < image.Width(); ++x) {
            const std::int64_t sx = std::int64_t{x} - layer.PosX;
            if (sx < 0 || sx >= layer.Image.Width()) continue;
            row[x] = source ? source->Row(static_cast<int>(sy))[sx] : 255;
        }
    }
    image.SetAlpha(std::move(plane));
}

// The reader counts from the document's first byte; a layer keeps the
// offset in the stream itself, which is the file's own for a file load.
void CountOffsetsFromStreamStart(PsdLayerList& read, std::uint64_t documentStart) {
    for (auto& layer : read) {
        if (layer->OpacityByteOffset) *layer->OpacityByteOffset += documentStart;
    }
}

bool RunLoad(LayeredDocument& document, InputStream& stream, const PsdLimits& limits) {
    IOParams& params = document.Params();
    params.ClearMetadata();
    const bool loadLayers = params.PSD_LoadLayers;
    const bool replace = params.PSD_ReplaceLayers;
    if (loadLayers && replace) document.LayersClear();
    // Appending never touches the existing layers: a flat file goes to a new
    // layer on top, so its composite is read into an image of its own.
    const bool appendInto = loadLayers && !replace;
    LayerImage appended;
    LayerImage* merged = &appended;
    if (!appendInto) {
        document.CurrentLayer().Image.RemoveAlpha();
        merged = &document.CurrentLayer().Image;
    }

    PsdProgress progress;
    if (document.Events()) progress.callback = [&document](int percent) { document.ReportProgress(percent); };
    PsdLayerList read;
    const std::uint64_t documentStart = stream.Position();
    PsdReadDocument(stream, merged, params, &read, loadLayers, progress, limits);
    CountOffsetsFromStreamStart(read, documentStart);

    if (loadLayers && !read.empty()) {
        PlaceLayers(document, read, replace);
    } else if (appendInto && !appended.IsEmpty()) {
        const int t = AddEmptyLayer(document);
        document.Layers(t).Image = std::move(appended);
    } else if (!loadLayers && read.size() == 1 && !params.GetThumbnail) {
        CutMergedByLayer(*merged, *read.front());
    }
    if (params.DpiX < 2) params.DpiX = kDefaultDpi;
    if (params.DpiY < 2) params.DpiY = kDefaultDpi;
    if (params.PSD_Resolution) {
        // What the file stored stays what a save writes back, 0 dpi included.
        params.PSD_Resolution->dpiX = params.DpiX;
        params.PSD_Resolution->dpiY = params.DpiY;
    }
    params.FileType = kFileTypePsd;
    params.FileName.clear();
    return !progress.abort;
}

}  // namespace

bool LoadFromStreamPSD(LayeredDocument& document, InputStream& stream, const PsdLimits& limits) {
    RequireCurrentBitmap(document);
    bool loaded = false;
    try {
        loaded = RunLoad(document, stream, limits);
    } catch (...) {
        document.ReportFinishWork();
        throw;
    }
    document.ReportFinishWork();
    return loaded;
}

bool LoadFromFilePSD(LayeredDocument& document, const std::filesystem::path& file) {
    RequireCurrentBitmap(document);
    FileInputStream stream(file);  // an open failure leaves the document as it was
    try {
        const bool loaded = LoadFromStreamPSD(document, stream);
        document.Params().FileName = PathToUtf8(file);
        return loaded;
    } catch (...) {
        document.Params().FileName = PathToUtf8(file);
        throw;
    }
}

}  // namespace pfg
