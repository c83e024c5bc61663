#include "imaging/draw_plan.h"

#include <algorithm>
#include <cmath>

#include "imaging/layer_coverage.h"

namespace pfg {

Span64 LayerSpan(const Layer& layer) {
    return {layer.PosX, layer.PosY, static_cast<std::int64_t>(layer.PosX) + layer.Width(),
            static_cast<std::int64_t>(layer.PosY) + layer.Height()};
}

Span64 Intersect(const Span64& a, const Span64& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

Span64 Union(const Span64& a, const Span64& b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

std::int64_t OpacityUnits(double opacity) {
    // A NaN opacity (from a damaged file or a bad computation) draws nothing rather than garbage.
    const double clamped = std::isnan(opacity) ? 0.0 : std::clamp(opacity, 0.0, 1.0);
    return std::llround(clamped * kOpacityOne);
}

namespace {

// A vector mask's points are fractions of the canvas of the file it came from;
// a document without a canvas has nothing to scale them by.
std::shared_ptr<const PathCoverage> ActiveVectorMask(const LayeredDocument& document, const Layer& layer) {
    const IOParams& params = document.Params();
    if (!layer.Vector || layer.Vector->Disabled || layer.Vector->InPixels || params.Width <= 0 || params.Height <= 0) return nullptr;
    return std::make_shared<const PathCoverage>(*layer.Vector, params.Width, params.Height);
}

DrawNode LayerNode(const LayeredDocument& document, int index) {
    const Layer& layer = document.Layers(index);
    DrawNode node;
    node.layer = index;
    node.mask = ActiveMask(document, index);
    node.vector = ActiveVectorMask(document, layer);
    node.mode = BlendModeFromKey(layer.BlendMode);
    node.opacity = OpacityUnits(layer.Opacity);
    node.visible = layer.Visible;
    node.span = LayerSpan(layer);
    if (layer.Cropped) node.span = Intersect(node.span, LayerSpan(document.Layers(0)));
    return node;
}

DrawNode GroupNode(const LayerGroup& group) {
    DrawNode node;
    node.kind = DrawNode::Kind::Group;
    node.layer = group.Id;
    node.isolated = group.BlendMode != "pass";
    node.mode = BlendModeFromKey(group.BlendMode);
    node.opacity = OpacityUnits(group.Opacity / 255.0);
    node.visible = group.Visible;
    return node;
}

// A clipped layer joins the unit of the sibling below it, or makes that
// sibling the base of a new unit. The base's mode and opacity move to the
// unit: the editor applies them to the clipped layers too.
void AddClipped(std::vector<DrawNode>& siblings, DrawNode node) {
    if (siblings.empty()) {
        siblings.push_back(std::move(node));  // nothing to clip to: drawn as it is
        return;
    }
    DrawNode& last = siblings.back();
    if (last.kind != DrawNode::Kind::Clip) {
        DrawNode unit;
        unit.kind = DrawNode::Kind::Clip;
        unit.mode = last.mode;
        unit.opacity = last.opacity;
        unit.visible = last.visible;
        unit.isolated = true;
        last.mode = BlendMode::Normal;
        last.opacity = kOpacityOne;
        unit.children.push_back(std::move(last));
        last = std::move(unit);
    }
    last.children.push_back(std::move(node));
}

// Drops what is not drawn and sets each node's span; false when the node goes.
bool Prune(DrawNode& node) {
    if (!node.visible || node.opacity == 0) return false;
    if (node.kind == DrawNode::Kind::Layer) return !node.span.Empty();
    if (node.kind == DrawNode::Kind::Clip) {
        if (!Prune(node.children.front())) return false;
        node.span = node.children.front().span;
        const auto keep = std::remove_if(node.children.begin() + 1, node.children.end(),
                                         [](DrawNode& child) { return !Prune(child); });
        node.children.erase(keep, node.children.end());
        return true;
    }
    const auto keep =
        std::remove_if(node.children.begin(), node.children.end(), [](DrawNode& child) { return !Prune(child); });
    node.children.erase(keep, node.children.end());
    node.span = {};
    for (const DrawNode& child : node.children) node.span = Union(node.span, child.span);
    return !node.children.empty();
}

}  // namespace

DrawNode BuildDrawPlan(const LayeredDocument& document) {
    DrawNode root;
    root.kind = DrawNode::Kind::Group;
    // The open folders from the root down; each layer closes those it is not in.
    std::vector<DrawNode*> open{&root};
    std::vector<int> openIds{-1};
    for (int i = 0; i < document.LayersCount(); ++i) {
        const Layer& layer = document.Layers(i);
        if (layer.IsMask) continue;
        std::size_t common = 0;
        while (common < layer.Groups.size() && common + 1 < openIds.size() &&
               openIds[common + 1] == layer.Groups[common].Id) {
            ++common;
        }
        open.resize(common + 1);
        openIds.resize(common + 1);
        for (std::size_t k = common; k < layer.Groups.size(); ++k) {
            std::vector<DrawNode>& siblings = open.back()->children;
            siblings.push_back(GroupNode(layer.Groups[k]));
            open.push_back(&siblings.back());
            openIds.push_back(layer.Groups[k].Id);
        }
        std::vector<DrawNode>& siblings = open.back()->children;
        if (layer.Clipped) {
            AddClipped(siblings, LayerNode(document, i));
        } else {
            siblings.push_back(LayerNode(document, i));
        }
    }
    Prune(root);
    return root;
}

}  // namespace pfg
