#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "document/layered_document.h"
#include "imaging/compose_row.h"
#include "imaging/draw_plan.h"
#include "imaging/draw_space.h"
#include "imaging/layer_coverage.h"

namespace pfg {

// Draws a plan one document row at a time. Every rule the editor follows is
// per pixel, so a folder or clipping unit needs a row of its own, never a
// picture: memory stays a few rows whatever the nesting.
class RowPainter {
public:
    // Columns [window.x0, window.x1) of each row are drawn.
    RowPainter(const LayeredDocument& document, DrawSpace space, const Span64& window);

    // Draws the root's children from firstChild up onto row, which holds the
    // window's pixels in the space's bytes, opaque.
    void Paint(const DrawNode& root, std::size_t firstChild, std::int64_t docY, std::uint8_t* row);

private:
    struct Range {
        std::int64_t x0 = 0, x1 = 0;
        std::size_t Count() const { return static_cast<std::size_t>(x1 - x0); }
    };
    bool RangeOf(const DrawNode& node, std::int64_t docY, std::int64_t x0, std::int64_t x1, Range& range) const;
    ByteSource LayerSource(const DrawNode& node, std::int64_t docY, const Range& range);
    void OntoBytes(const DrawNode& node, std::int64_t docY, std::uint8_t* row, std::size_t depth);
    void OntoFloat(const DrawNode& node, std::int64_t docY, FloatRow& dst, std::int64_t dstX0, std::int64_t dstX1,
                   bool atop, std::size_t depth);
    FloatRow& Unit(const DrawNode& node, std::int64_t docY, const Range& range, std::size_t depth);
    FloatRow& UnitRow(std::size_t depth);
    FloatRow& SavedRow(std::size_t depth);

    const LayeredDocument& document_;
    DrawSpace space_;
    int channels_;
    Span64 window_;
    std::vector<std::uint8_t> coverage_;
    CoverageScratch coverageScratch_;
    SpaceScratch scratch_;
    std::deque<FloatRow> units_;  // one per nesting depth; a deque keeps references stable
    std::deque<FloatRow> saved_;
};

}  // namespace pfg
