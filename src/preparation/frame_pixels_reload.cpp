/*
 * Restores the pixels of chosen layers by loading the file again into a fresh document that
 * carries the same parameters and background. It checks that the reloaded layers still match the
 * document's, then moves only their images across.
 */
#include "preparation/frame_pixels_reload.h"

#include <string>

#include "io/error.h"
#include "psd/psd_loader.h"

namespace pfg {

namespace {

[[noreturn]] void ThrowChanged(const std::filesystem::path& file, const std::string& what) {
    throw Error(ErrorKind::Format, file.string() + ": the file changed while it was prepared (" + what + ")");
}

}  // namespace

void ReloadLayerPixels(LayeredDocument& document, const std::filesystem::path& file, const std::vector<int>& layers) {
    LayeredDocument original;
    original.Params() = document.Params();
    original.Background = document.Background;
    if (!LoadFromFilePSD(original, file)) ThrowChanged(file, "its header is refused");
    // The counts must agree first, since the indices in layers refer to the document's numbering.
    if (original.LayersCount() != document.LayersCount()) {
        ThrowChanged(file, std::to_string(original.LayersCount()) + " layers instead of " +
                               std::to_string(document.LayersCount()));
    }
    // Every listed layer is checked before any image moves, so a mismatch throws while the
    // document is still untouched.
    for (int i : layers) {
        Layer& from = original.Layers(i);
        const Layer& to = document.Layers(i);
        // The layer's record sits where it sat: the same layer, not just one at the same index.
        if (from.OpacityByteOffset != to.OpacityByteOffset || from.PosX != to.PosX || from.PosY != to.PosY) {
            ThrowChanged(file, "layer " + std::to_string(i) + " moved");
        }
    }
    for (int i : layers) document.Layers(i).Image = std::move(original.Layers(i).Image);
}

}  // namespace pfg
