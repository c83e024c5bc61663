// Load with layers, then draw the page: masks, folders, clipping and blend
// modes all come from the file. The picture must be exactly the page, the
// rows drawn a strip at a time must be the same picture, and flattening must
// leave layer 0 as that picture.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "document/layered_document.h"
#include "fuzz_limits.h"
#include "imaging/layer_drawing.h"
#include "imaging/layers_merge_all.h"
#include "io/error.h"
#include "io/input_stream.h"
#include "psd/psd_loader.h"

namespace {

// The page is drawn three times per input; beyond this the run would spend
// its time filling memory instead of reaching new paths.
constexpr std::int64_t kMaxPagePixels = 256 * 256;

bool SamePixels(const pfg::LayerImage& whole, int y0, const pfg::LayerImage& strip) {
    for (int y = 0; y < strip.Height(); ++y) {
        if (std::memcmp(whole.Row(y0 + y), strip.Row(y), strip.RowBytes()) != 0) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pfg::LayeredDocument document;
    document.Params().PSD_LoadLayers = true;
    document.Params().PSD_ReplaceLayers = true;
    try {
        pfg::MemoryInputStream stream(std::span<const std::uint8_t>(data, size), "fuzz.psd");
        if (!pfg::LoadFromStreamPSD(document, stream, pfg::fuzz::FuzzPsdLimits())) return 0;
    } catch (const pfg::Error&) {
        return 0;
    }
    if (document.LayersCount() == 0) return 0;
    const pfg::PixelRect page = pfg::DocumentPage(document);
    if (page.width <= 0 || page.height <= 0) return 0;
    if (static_cast<std::int64_t>(page.width) * page.height > kMaxPagePixels) return 0;

    pfg::PixelRect drawn;
    const pfg::LayerImage picture = pfg::DrawLayers(document, &drawn);
    if (!(drawn == page)) std::abort();
    if (picture.Width() != page.width || picture.Height() != page.height) std::abort();
    if (picture.Format() != pfg::PixelFormat::pf24RGB) std::abort();

    // A writer draws a few rows at a time: they must be the same rows.
    pfg::LayerImage strip;
    const int y0 = page.height / 3;
    pfg::DrawLayerRows(document, page, y0, page.height, strip);
    if (strip.Width() != page.width || strip.Height() != page.height - y0) std::abort();
    if (!SamePixels(picture, y0, strip)) std::abort();

    pfg::LayersMergeAll(document);
    const pfg::Layer& base = document.Layers(0);
    if (base.Image.Width() != page.width || base.Image.Height() != page.height) std::abort();
    if (base.PosX != page.x || base.PosY != page.y) std::abort();
    if (base.Image.Pixels() != picture.Pixels()) std::abort();
    return 0;
}
