/*
 * Paints one document row at a time from a tree of DrawNode entries, limited to the x range of the
 * window. Paint walks the root's children from firstChild. OntoBytes composes layers straight onto
 * the byte row, while isolated folders and clipping groups are first built over transparency in a
 * float row by Unit and OntoFloat and then blended down as one source. The coverage buffer, the
 * scratch buffers and the per-depth float rows are members reused from row to row and shared by
 * every call.
 */
#include "imaging/row_painter.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "imaging/layer_coverage.h"
#include "io/error.h"

namespace pfg {
namespace {

void CheckLayerImage(const Layer& layer, int index) {
    const AlphaChannel* alpha = layer.Image.AlphaOrNull();
    if (alpha && (alpha->Width() != layer.Width() || alpha->Height() != layer.Height())) {
        throw Error(ErrorKind::Internal, "layer " + std::to_string(index) + ": transparency plane of " +
                                             std::to_string(alpha->Width()) + "x" + std::to_string(alpha->Height()) +
                                             " does not match its image of " + std::to_string(layer.Width()) + "x" +
                                             std::to_string(layer.Height()));
    }
}

}  // namespace

RowPainter::RowPainter(const LayeredDocument& document, DrawSpace space, const Span64& window)
    : document_(document), space_(space), channels_(SpaceChannels(space)), window_(window) {
    // The coverage buffer is sized once to the window's width; a window with x1 <= x0 gives an
    // empty buffer rather than a negative size.
    coverage_.resize(static_cast<std::size_t>(std::max<std::int64_t>(0, window.x1 - window.x0)));
    for (int i = 0; i < document.LayersCount(); ++i) {
        // Each non-mask layer's transparency plane must match its image size before any painting
        // starts.
        if (!document.Layers(i).IsMask) CheckLayerImage(document.Layers(i), i);
    }
}

bool RowPainter::RangeOf(const DrawNode& node, std::int64_t docY, std::int64_t x0, std::int64_t x1,
                         Range& range) const {
    // Rows run from y0 up to but not including y1. Along x, the node's span is cut to the given
    // range, so a node spanning 10..50 in a window of 0..30 paints 10..30; an empty result means
    // there is nothing to paint.
    if (docY < node.span.y0 || docY >= node.span.y1) return false;
    range = {std::max(node.span.x0, x0), std::min(node.span.x1, x1)};
    return range.x0 < range.x1;
}

ByteSource RowPainter::LayerSource(const DrawNode& node, std::int64_t docY, const Range& range) {
    const Layer& layer = document_.Layers(node.layer);
    const std::span<std::uint8_t> coverage(coverage_.data(), range.Count());
    LayerRowCoverage(layer, node.mask, node.vector.get(), docY, range.x0, coverage, coverageScratch_);
    // Document coordinates become image coordinates by subtracting the layer's PosY and PosX.
    const std::uint8_t* pixels = RowInSpace(layer.Image, static_cast<int>(docY - layer.PosY),
                                            static_cast<int>(range.x0 - layer.PosX), static_cast<int>(range.Count()),
                                            space_, scratch_);
    return {pixels, coverage_.data()};
}

FloatRow& RowPainter::UnitRow(std::size_t depth) {
    while (units_.size() <= depth) units_.emplace_back();
    return units_[depth];
}

FloatRow& RowPainter::SavedRow(std::size_t depth) {
    while (saved_.size() <= depth) saved_.emplace_back();
    return saved_[depth];
}

void RowPainter::Paint(const DrawNode& root, std::size_t firstChild, std::int64_t docY, std::uint8_t* row) {
    for (std::size_t i = firstChild; i < root.children.size(); ++i) OntoBytes(root.children[i], docY, row, 0);
}

void RowPainter::OntoBytes(const DrawNode& node, std::int64_t docY, std::uint8_t* row, std::size_t depth) {
    Range range;
    if (!RangeOf(node, docY, window_.x0, window_.x1, range)) return;
    const std::size_t count = range.Count();
    // The byte row starts at window_.x0, so dst points at the node's first pixel within it.
    std::uint8_t* dst = row + static_cast<std::size_t>(range.x0 - window_.x0) * channels_;
    if (node.kind == DrawNode::Kind::Layer) {
        const ByteSource src = LayerSource(node, docY, range);
        if (node.mode == BlendMode::Normal) {
            ComposeNormalRow(src, count, channels_, node.opacity, dst);
        } else {
            ComposeBlendRow(src, count, channels_, node.opacity, node.mode, dst);
        }
        return;
    }
    // A folder that is not isolated paints its members straight onto the row; at full opacity
    // nothing more is needed.
    if (node.kind == DrawNode::Kind::Group && !node.isolated) {
        if (node.opacity == kOpacityOne) {
            for (const DrawNode& child : node.children) OntoBytes(child, docY, row, depth);
            return;
        }
        // A pass-through folder's opacity fades what its members did to the row.
        const std::size_t bytes = count * channels_;
        // Snapshot of the bytes the members will change, kept for FadeRow to blend back.
        std::vector<std::uint8_t> before(dst, dst + bytes);
        for (const DrawNode& child : node.children) OntoBytes(child, docY, row, depth + 1);
        FadeRow(before.data(), bytes, node.opacity, dst);
        return;
    }
    // Isolated folders and clipping groups are composed first in a float row over transparency and
    // then blended onto the bytes as a single source.
    const FloatRow& unit = Unit(node, docY, range, depth);
    ComposeBlendRow(FloatSource{unit.colour.data(), unit.alpha.data()}, count, channels_, node.opacity, node.mode,
                    dst);
}

void RowPainter::OntoFloat(const DrawNode& node, std::int64_t docY, FloatRow& dst, std::int64_t dstX0,
                           std::int64_t dstX1, bool atop, std::size_t depth) {
    Range range;
    if (!RangeOf(node, docY, dstX0, dstX1, range)) return;
    const std::size_t count = range.Count();
    // dst starts at dstX0, so offset is where range.x0 falls within it.
    const auto offset = static_cast<std::size_t>(range.x0 - dstX0);
    float* colour = dst.colour.data() + offset * channels_;
    float* alpha = dst.alpha.data() + offset;
    if (node.kind == DrawNode::Kind::Layer) {
        ComposeOntoFloat(LayerSource(node, docY, range), count, channels_, node.opacity, node.mode, atop, colour,
                         alpha);
        return;
    }
    if (node.kind == DrawNode::Kind::Group && !node.isolated) {
        if (node.opacity == kOpacityOne) {
            for (const DrawNode& child : node.children) OntoFloat(child, docY, dst, dstX0, dstX1, atop, depth);
            return;
        }
        // The saved copy is kept per depth and the members go one level deeper, so a nested folder
        // that is not isolated saves into a buffer of its own.
        FloatRow& before = SavedRow(depth);
        before.colour.assign(colour, colour + count * channels_);
        before.alpha.assign(alpha, alpha + count);
        for (const DrawNode& child : node.children) OntoFloat(child, docY, dst, dstX0, dstX1, atop, depth + 1);
        FadeRow(FloatSource{before.colour.data(), before.alpha.data()}, count, channels_, node.opacity, colour,
                alpha);
        return;
    }
    // depth + 1 keeps this unit apart from dst, which can be the unit at the current depth.
    const FloatRow& unit = Unit(node, docY, range, depth + 1);
    ComposeOntoFloat(FloatSource{unit.colour.data(), unit.alpha.data()}, count, channels_, node.opacity, node.mode,
                     atop, colour, alpha);
}

// A folder blended on its own, or a base with the layers clipped to it, over
// transparency; the caller then lays the result onto what lies below.
FloatRow& RowPainter::Unit(const DrawNode& node, std::int64_t docY, const Range& range, std::size_t depth) {
    FloatRow& unit = UnitRow(depth);
    unit.Clear(range.Count(), channels_);
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        // In a clipping group the first child is the base, and later children are composed with
        // atop set.
        const bool clipped = node.kind == DrawNode::Kind::Clip && i > 0;
        OntoFloat(node.children[i], docY, unit, range.x0, range.x1, clipped, depth);
    }
    return unit;
}

}  // namespace pfg
