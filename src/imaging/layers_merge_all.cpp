#include "imaging/layers_merge_all.h"

#include "document/rgb_profile.h"

namespace pfg {

void LayersMergeAll(LayeredDocument& document, const PixelRect& page) {
    document.SetLayersCurrent(0);
    // The picture may be layer 0's own pixels: they are replaced just below anyway.
    KeepOnlyPicture(document, DrawLayersTakingBase(document, page), page);
}

void LayersMergeAll(LayeredDocument& document) { LayersMergeAll(document, DocumentPage(document)); }

void KeepOnlyPicture(LayeredDocument& document, LayerImage picture, const PixelRect& page) {
    // Emptied first so that clearing does not fill a picture about to be replaced.
    document.Layers(0).Image.Clear();
    document.LayersClear();
    Layer& base = document.Layers(0);
    base.Image = std::move(picture);
    base.PosX = page.x;
    base.PosY = page.y;
    // The picture is RGB now, whatever the layers were.
    DropProfileUnlessRgb(document.Params());
}

}  // namespace pfg
