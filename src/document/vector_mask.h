#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pfg {

// A point of a vector mask as a fraction of the canvas: 0..1 across the
// width (x) and the height (y); a path may reach past the canvas.
struct PathPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const PathPoint&, const PathPoint&) = default;
};

// A Bezier knot: the control point the curve arrives by, the anchor and the
// control point it leaves by.
struct PathKnot {
    PathPoint before;
    PathPoint anchor;
    PathPoint after;
    friend bool operator==(const PathKnot&, const PathKnot&) = default;
};

// How a shape component meets what the components before it made.
enum class PathOperation { Exclude, Combine, Subtract, Intersect };

struct PathSubpath {
    bool closed = true;
    // A subpath with an operation starts a component; the subpaths that
    // follow without one belong to it and are filled together with it.
    bool startsComponent = true;
    PathOperation operation = PathOperation::Combine;
    std::vector<PathKnot> knots;
    friend bool operator==(const PathSubpath&, const PathSubpath&) = default;
};

// A layer's vector mask: a path that shapes the layer like a user mask. The
// block is kept as it was read so that a resave writes the same bytes.
struct VectorMask {
    std::string BlockKey = "vmsk";         // "vmsk" or "vsms"
    std::vector<std::uint8_t> BlockBytes;  // the block's data as stored
    bool Inverted = false;
    bool Disabled = false;
    // A fill layer's stored pixels are the editor's rendering of the fill
    // inside the path already: drawing the path again would thin its edges.
    bool InPixels = false;
    bool StartsFilled = false;  // the page is inside before the first component
    std::vector<PathSubpath> Subpaths;
    // From the owner's mask parameters: 255 masks fully, 0 not at all.
    std::uint8_t Density = 255;
    double FeatherPx = 0;
    friend bool operator==(const VectorMask&, const VectorMask&) = default;
};

}  // namespace pfg
