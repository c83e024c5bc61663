/*
 * Keeps the layer list and the current-layer index consistent through adds, inserts and removals.
 * The constructor puts one default layer in the list and removals refuse to take the last one, so
 * CurrentLayer indexes without a check. Each list change moves current_ so that it keeps naming
 * the same layer wherever that layer still exists.
 */
#include "document/layered_document.h"

#include <algorithm>
#include <string>

#include "io/error.h"

namespace pfg {

LayeredDocument::LayeredDocument() { layers_.push_back(std::make_unique<Layer>()); }

void LayeredDocument::CheckIndex(int index) const {
    if (index < 0 || index >= LayersCount()) {
        // LayersCount() - 1 in the message is the highest valid index.
        throw Error(ErrorKind::Internal, "layer index " + std::to_string(index) + " is out of range (0 to " +
                                             std::to_string(LayersCount() - 1) + ")");
    }
}

Layer& LayeredDocument::Layers(int index) {
    CheckIndex(index);
    return *layers_[static_cast<std::size_t>(index)];
}

const Layer& LayeredDocument::Layers(int index) const {
    CheckIndex(index);
    return *layers_[static_cast<std::size_t>(index)];
}

void LayeredDocument::SetLayersCurrent(int index) {
    CheckIndex(index);
    current_ = index;
}

int LayeredDocument::LayersAdd() {
    // The new layer copies the size and format of the selected layer, not of layer 0.
    const LayerImage& model = CurrentLayer().Image;
    auto layer = std::make_unique<Layer>();
    layer->Image.Allocate(model.Width(), model.Height(), model.Format());
    // The copied palette keeps indices meaning the same colours; Fill then replaces entry 0 with
    // Background.
    if (model.Format() == PixelFormat::pf8p) layer->Image.GetPalette() = model.GetPalette();
    layer->Image.Fill(Background);
    layers_.push_back(std::move(layer));
    current_ = LayersCount() - 1;
    return current_;
}

void LayeredDocument::LayersClear() {
    // Destroys every layer above the base.
    layers_.resize(1);
    current_ = 0;
    Layer& base = *layers_[0];
    base.SetDefaults();
    base.Locked = true;
    // Dropping the plane makes the base opaque; its size and format stay.
    base.Image.RemoveAlpha();
    base.Image.Fill(Background);
}

void LayeredDocument::LayersInsert(int index, std::unique_ptr<Layer> layer) {
    if (index < 0 || index > LayersCount()) {
        throw Error(ErrorKind::Internal, "cannot insert a layer at index " + std::to_string(index) + " (0 to " +
                                             std::to_string(LayersCount()) + ")");
    }
    // A null argument becomes a default layer, so the list never holds null.
    if (!layer) layer = std::make_unique<Layer>();
    layers_.insert(layers_.begin() + index, std::move(layer));
    // Inserting at or below the current index shifts it up: with current 2, an insert at 1 makes
    // it 3, still the same layer.
    if (index <= current_) ++current_;
}

void LayeredDocument::LayersRemove(int index) { LayersTake(index); }

std::unique_ptr<Layer> LayeredDocument::LayersTake(int index) {
    CheckIndex(index);
    if (LayersCount() == 1) {
        throw Error(ErrorKind::Internal, "cannot remove layer 0: a document always keeps one layer");
    }
    auto taken = std::move(layers_[static_cast<std::size_t>(index)]);
    layers_.erase(layers_.begin() + index);
    // A removal below current shifts it down. Removing the current layer leaves the index on the
    // layer that took its place, or on the new top: with 3 layers and current 2, taking 2 gives
    // current 1.
    if (current_ > index) {
        --current_;
    } else if (current_ >= LayersCount()) {
        current_ = LayersCount() - 1;
    }
    return taken;
}

}  // namespace pfg
