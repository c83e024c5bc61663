#pragma once

#include <cstddef>

#include "document/layer_image.h"
#include "document/layered_document.h"
#include "imaging/draw_plan.h"

namespace pfg {

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

PixelRect LayerRect(const Layer& layer);

// The page a document's picture shows: the canvas of the file it was loaded
// from, or layer 0's rectangle for a document without one. Layers reaching
// past it are cut; nothing outside it is drawn or allocated.
PixelRect DocumentPage(const LayeredDocument& document);

// Draws the document's page into a new pf24RGB picture, filled with the
// document's Background first: masks, folders, clipping and blend modes as
// the editor draws them. The preview, the spread thumbnail, the flatten, the
// window's view and the merged image of a PSD save all come from here, so
// that they can never disagree.
LayerImage DrawLayers(const LayeredDocument& document, PixelRect* page = nullptr);
LayerImage DrawLayers(const LayeredDocument& document, const PixelRect& page);
// The same picture, its rows drawn in `threads` bands at once; a band's
// failure is raised here once every band has ended.
LayerImage DrawLayers(const LayeredDocument& document, const PixelRect& page, int threads);

// DrawLayers for a document about to be flattened: when layer 0 alone would
// fill the page (opaque RGB covering exactly the page, drawn normally, no mask
// on it), its pixels become the picture instead of being copied, and layer 0
// is left empty. Otherwise the document is untouched. The pixels are
// DrawLayers' own.
LayerImage DrawLayersTakingBase(LayeredDocument& document, const PixelRect& page);

// DrawLayersTakingBase in steps: the picture exists (holding layer 0's pixels,
// or zeroed rows) from construction on, and DrawRows makes rows of it
// final, so that a writer can take finished rows while later ones are still
// drawn on another thread. Drawing only reads the document, and each call
// writes only its own rows of the picture.
class PageFlattening {
public:
    PageFlattening(LayeredDocument& document, const PixelRect& page);

    // Draws page rows [y0, y1) into the picture; each row once.
    void DrawRows(int y0, int y1);
    const LayerImage& Canvas() const { return canvas_; }
    LayerImage TakeCanvas() { return std::move(canvas_); }

private:
    const LayeredDocument& document_;
    PixelRect page_;
    DrawNode plan_;
    LayerImage canvas_;
    std::size_t firstChild_ = 0;  // 1 when layer 0's pixels are the picture already
    bool fill_ = true;
};

// Rows [y0, y1) of the picture DrawLayers gives for page, drawn into strip,
// which is made page.width x (y1 - y0) pf24RGB when it is not already: a
// writer can then hold a few rows instead of the whole picture.
void DrawLayerRows(const LayeredDocument& document, const PixelRect& page, int y0, int y1, LayerImage& strip);
// The same with the document's plan (BuildDrawPlan) made once by a caller
// that draws many strips: a plan flattens every vector path.
void DrawLayerRows(const LayeredDocument& document, const DrawNode& plan, const PixelRect& page, int y0, int y1,
                   LayerImage& strip);

}  // namespace pfg
