// Feeds arbitrary bytes to LoadFromStreamPSD the three ways the programs load
// a template: layers replacing the document, layers appended to a document
// that already has one, and the merged composite alone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "document/layered_document.h"
#include "fuzz_limits.h"
#include "io/error.h"
#include "io/input_stream.h"
#include "psd/psd_loader.h"

namespace {

void LoadOnce(std::span<const std::uint8_t> data, bool loadLayers, bool replace, bool startWithLayer) {
    pfg::LayeredDocument document;
    if (startWithLayer) document.CurrentLayer().Image.Allocate(3, 2, pfg::PixelFormat::pf24RGB);
    const int before = document.LayersCount();
    document.Params().PSD_LoadLayers = loadLayers;
    document.Params().PSD_ReplaceLayers = replace;
    pfg::MemoryInputStream stream(data, "fuzz.psd");
    try {
        pfg::LoadFromStreamPSD(document, stream, pfg::fuzz::FuzzPsdLimits());
    } catch (const pfg::Error&) {
        return;  // a refused file is a correct outcome; crashes and leaks are not
    }
    // Append never drops or replaces what was there.
    if (loadLayers && !replace && document.LayersCount() < before) std::abort();
    if (document.LayersCurrent() < 0 || document.LayersCurrent() >= document.LayersCount()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    LoadOnce(bytes, true, true, false);
    LoadOnce(bytes, true, false, true);
    LoadOnce(bytes, false, true, false);
    return 0;
}
