/*
 * Builders for the layers that demo pages share: appending a layer, and painting a ribbon's alpha
 * fade, a ring ornament and a feathered frame mask. Each painter that writes real transparency
 * clears the alpha plane's full flag, so that writers keep the plane.
 */
#include "demo/page_layers.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace pfg::demo {

Layer& AddLayer(LayeredDocument& document) {
    // Inserting at the current count appends, so the new layer is the last one.
    document.LayersInsert(document.LayersCount(), std::make_unique<Layer>());
    return document.Layers(document.LayersCount() - 1);
}

void FadeTowardsLongEdges(AlphaChannel& alpha, int peak) {
    for (int row = 0; row < alpha.Height(); ++row) {
        // v is 0 on the first and last rows and 1 on the middle row: with height 5, row 1 gives
        // 0.5, so a peak of 170 becomes 85.
        const double v = 1.0 - std::abs(2.0 * row / (alpha.Height() - 1) - 1.0);
        std::fill_n(alpha.Row(row), alpha.Width(), static_cast<std::uint8_t>(peak * v));
    }
    alpha.SetFull(false);
}

void PaintRingOrnament(Layer& layer, int size) {
    layer.Image.Allocate(size, size, PixelFormat::pf24RGB);
    layer.Image.Fill({214, 178, 96});
    AlphaChannel& alpha = layer.Image.Alpha();
    for (int row = 0; row < size; ++row) {
        for (int col = 0; col < size; ++col) {
            const double r = std::hypot(col - size / 2.0, row - size / 2.0) / (size / 2.0);
            // Alpha peaks at 230 where r = 0.75 and reaches 0 at 0.63 and 0.87, which leaves the
            // middle and the corners clear.
            const double ring = std::max(0.0, 1.0 - std::abs(r - 0.75) / 0.12);
            alpha.Row(row)[col] = static_cast<std::uint8_t>(230 * ring);
        }
    }
    alpha.SetFull(false);
    layer.Name = "Ornament";
}

void PaintFeatherMask(Layer& layer, int w, int h, int featherPx) {
    layer.Image.Allocate(w, h, PixelFormat::pf8g);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = layer.Image.Row(y);
        for (int x = 0; x < w; ++x) {
            // Distance to the nearest edge: with featherPx 24, a pixel 12 in gets 127. A featherPx
            // of 0 makes every pixel 255 without dividing.
            const int edge = std::min({x, y, w - 1 - x, h - 1 - y});
            row[x] = static_cast<std::uint8_t>(edge >= featherPx ? 255 : edge * 255 / featherPx);
        }
    }
    layer.IsMask = true;
    layer.Visible = false;
}

}  // namespace pfg::demo
