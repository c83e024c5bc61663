#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "document/vector_mask.h"

namespace pfg {

// Working rows for PathCoverage::Row, kept by the caller across rows.
struct PathScratch {
    std::vector<float> total, part, runs;
    std::vector<std::pair<double, int>> crossings;
    std::vector<std::size_t> active;  // edges of a component that reach into the row
};

// A vector mask as straight edges in document pixels, filled one row at a
// time with anti-aliased edges: each pixel gets the share of its area inside
// the path, from several sample lines per row with exact spans along each.
class PathCoverage {
public:
    // Fractions of the canvas become pixels of a canvas of this size.
    PathCoverage(const VectorMask& mask, int canvasWidth, int canvasHeight);

    // The mask's value (0 hides, 255 shows) for pixels [docX0, docX0 +
    // out.size()) of row docY: the path's coverage, inverted if the mask
    // is, then softened by its density.
    void Row(std::int64_t docY, std::int64_t docX0, std::span<std::uint8_t> out, PathScratch& scratch) const;

private:
    struct Edge {
        double x0, y0, x1, y1;  // y0 < y1
        int winding;            // +1 downwards as drawn, -1 upwards
    };
    struct Component {
        PathOperation operation = PathOperation::Combine;
        std::vector<Edge> edges;  // sorted by y0
        double yMin = 0, yMax = 0;
    };
    void AddSubpath(const PathSubpath& subpath, double width, double height, int segmentCap);
    void FillComponent(const Component& component, std::int64_t docY, std::int64_t docX0, std::size_t count,
                       PathScratch& scratch) const;

    std::vector<Component> components_;
    bool startsFilled_ = false;
    bool inverted_ = false;
    std::uint8_t density_ = 255;
};

}  // namespace pfg
