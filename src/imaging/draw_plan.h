#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "document/layered_document.h"
#include "imaging/blend_mode.h"
#include "imaging/path_coverage.h"

namespace pfg {

// Rectangles in 64 bits: positions come from files and PosX + Width may pass INT_MAX.
struct Span64 {
    std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1, y1 exclusive
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
};

Span64 LayerSpan(const Layer& layer);
Span64 Intersect(const Span64& a, const Span64& b);
Span64 Union(const Span64& a, const Span64& b);

// Opacity in 1/65536 steps, so that 0.99 and 0.98 stay distinct and the sums stay exact.
constexpr std::int64_t kOpacityOne = 65536;
std::int64_t OpacityUnits(double opacity);

// What is drawn, as a tree built once per drawing from the flat layer list:
// the layers to draw with their masks, the folders that enclose them and the
// layers clipped to a base.
struct DrawNode {
    enum class Kind {
        Layer,  // one layer, with its mask
        Group,  // a folder's members; isolated ones are blended on their own first
        Clip,   // children[0] is the base, the rest are drawn only where it covers
    };
    Kind kind = Kind::Layer;
    int layer = -1;
    const Layer* mask = nullptr;
    std::shared_ptr<const PathCoverage> vector;  // the layer's vector mask, when on
    BlendMode mode = BlendMode::Normal;
    std::int64_t opacity = kOpacityOne;
    bool isolated = false;
    bool visible = true;
    Span64 span;  // the most the node can touch
    std::vector<DrawNode> children;
};

// The root is a pass-through group of everything visible. Hidden layers and
// folders, clipped layers over a hidden base and fully transparent nodes are
// left out. A Cropped layer's span is cut to layer 0's rectangle.
DrawNode BuildDrawPlan(const LayeredDocument& document);

}  // namespace pfg
