#pragma once

#include <memory>
#include <vector>

#include "document/document_events.h"
#include "document/io_params.h"
#include "document/layer.h"
#include "document/rgb_color.h"

namespace pfg {

// An ordered stack of layers (index 0 at the bottom) with the I/O parameters
// of its file. The list is never empty; the document owns its layers.
class LayeredDocument {
public:
    LayeredDocument();

    int LayersCount() const { return static_cast<int>(layers_.size()); }
    // An index outside the list raises ErrorKind::Internal naming the index.
    Layer& Layers(int index);
    const Layer& Layers(int index) const;

    int LayersCurrent() const { return current_; }
    void SetLayersCurrent(int index);
    Layer& CurrentLayer() { return *layers_[static_cast<std::size_t>(current_)]; }

    // Appends a layer above all others with the current layer's image size and
    // format, filled with Background; makes it current and returns its index.
    int LayersAdd();
    // Keeps layer 0 only: current, default attributes, Locked, filled with
    // Background and without transparency.
    void LayersClear();
    // List operations of the PSD reader and loader. Insert may take index ==
    // LayersCount (the top). Removing the last remaining layer is refused.
    void LayersInsert(int index, std::unique_ptr<Layer> layer);
    void LayersRemove(int index);
    // Takes the layer out of the list without destroying it.
    std::unique_ptr<Layer> LayersTake(int index);

    IOParams& Params() { return params_; }
    const IOParams& Params() const { return params_; }

    RgbColor Background{255, 255, 255};

    void SetEvents(DocumentEvents* events) { events_ = events; }
    DocumentEvents* Events() const { return events_; }
    void ReportProgress(int percent) const {
        if (events_) events_->OnProgress(percent);
    }
    void ReportFinishWork() const {
        if (events_) events_->OnFinishWork();
    }

private:
    void CheckIndex(int index) const;

    std::vector<std::unique_ptr<Layer>> layers_;
    int current_ = 0;
    IOParams params_;
    DocumentEvents* events_ = nullptr;
};

}  // namespace pfg
