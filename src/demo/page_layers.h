#pragma once

#include "document/alpha_channel.h"
#include "document/layered_document.h"

namespace pfg::demo {

// The layers the demo templates and the benchmark pages are both made of.

// A new layer on top of the document's others.
Layer& AddLayer(LayeredDocument& document);

// Opacity `peak` along the middle row, falling linearly to 0 at the top and
// bottom rows: a ribbon across a page.
void FadeTowardsLongEdges(AlphaChannel& alpha, int peak);

// A gold ring of size x size pixels, opaque at three quarters of its radius
// and fading out to either side; the caller places it.
void PaintRingOrnament(Layer& layer, int size);

// A frame's mask of w x h pixels: full inside, falling linearly to 0 over the
// last featherPx pixels of each edge; hidden, as a template's masks are.
void PaintFeatherMask(Layer& layer, int w, int h, int featherPx);

}  // namespace pfg::demo
