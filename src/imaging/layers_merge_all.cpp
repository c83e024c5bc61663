#include "imaging/layers_merge_all.h"

#include "imaging/layer_drawing.h"

namespace pfg {

void LayersMergeAll(LayeredDocument& document) {
    if (document.LayersCount() == 1) return;
    document.SetLayersCurrent(0);
    PixelRect extent;
    // The canvas may be layer 0's own pixels: they are replaced just below anyway.
    LayerImage canvas = DrawLayersTakingBase(document, &extent);
    // Emptied first so that clearing does not fill a picture about to be replaced.
    document.Layers(0).Image.Clear();
    document.LayersClear();
    Layer& base = document.Layers(0);
    base.Image = std::move(canvas);
    base.PosX = extent.x;
    base.PosY = extent.y;
}

}  // namespace pfg
