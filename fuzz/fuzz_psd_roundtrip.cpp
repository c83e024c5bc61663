// Load, save, load again: whatever the reader accepts the writer must write,
// and the reader must take back with the same layers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "document/layered_document.h"
#include "fuzz_limits.h"
#include "io/error.h"
#include "io/input_stream.h"
#include "io/output_stream.h"
#include "psd/psd_loader.h"
#include "psd/psd_saver.h"

namespace {

bool Load(pfg::LayeredDocument& document, std::span<const std::uint8_t> data, const char* name) {
    document.Params().PSD_LoadLayers = true;
    document.Params().PSD_ReplaceLayers = true;
    pfg::MemoryInputStream stream(data, name);
    return pfg::LoadFromStreamPSD(document, stream, pfg::fuzz::FuzzPsdLimits());
}

bool SameGeometry(const pfg::Layer& a, const pfg::Layer& b) {
    return a.PosX == b.PosX && a.PosY == b.PosY && a.Image.Width() == b.Image.Width() &&
           a.Image.Height() == b.Image.Height() && a.IsMask == b.IsMask;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pfg::LayeredDocument first;
    try {
        if (!Load(first, std::span<const std::uint8_t>(data, size), "fuzz.psd")) return 0;
    } catch (const pfg::Error&) {
        return 0;
    }
    pfg::MemoryOutputStream saved("fuzz-saved.psd");
    try {
        pfg::SaveToStreamPSD(first, saved);
    } catch (const pfg::Error&) {
        return 0;  // e.g. a document with no pixels at all; refused with a message
    }
    pfg::LayeredDocument second;
    // What we wrote ourselves must load: an error here is a finding. Only the
    // pixel budget may refuse it: a flat picture comes back as a layer with
    // its transparency and a composite, more pixels than the budget that
    // took the original (the targets' budget is a few MiB).
    try {
        if (!Load(second, saved.Data(), "fuzz-saved.psd")) std::abort();
    } catch (const pfg::Error& e) {
        if (e.Kind() == pfg::ErrorKind::Limit) return 0;
        std::abort();
    }
    if (second.LayersCount() != first.LayersCount()) std::abort();
    for (int i = 0; i < first.LayersCount(); ++i) {
        if (!SameGeometry(first.Layers(i), second.Layers(i))) std::abort();
    }
    return 0;
}
