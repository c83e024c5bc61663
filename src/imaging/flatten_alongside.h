#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "document/layer_image.h"
#include "document/layered_document.h"
#include "imaging/layer_drawing.h"

namespace pfg {

// Returns once rows [0, rows) of the picture are final.
using RowWait = std::function<void(int rows)>;
// Reads the picture in row order, calling wait(n) before it first reads row n - 1.
using PictureUse = std::function<std::vector<std::uint8_t>(const LayerImage& picture, const RowWait& wait)>;

// LayersMergeAll(document, page) while use(picture) takes the flattened
// picture's rows as they are finished: a second thread draws the page in
// strips top to bottom. Returns what use returned, once the document is
// flattened. When use raises, the drawing still completes and the document is
// flattened before the error passes on; a failure to draw is raised as it is.
std::vector<std::uint8_t> FlattenAlongside(LayeredDocument& document, const PixelRect& page, const PictureUse& use);

}  // namespace pfg
