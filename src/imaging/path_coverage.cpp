#include "imaging/path_coverage.h"

#include <algorithm>
#include <cmath>

namespace pfg {
namespace {

// Sample lines per pixel row. Along a line the spans are exact, so only edges
// that run nearly level are quantised, to 1/16 of a pixel.
constexpr int kSampleLines = 16;
// A path may hold as many knots as its block has records; every curve is cut
// into fewer pieces when there are many, so that the edges stay bounded.
constexpr std::size_t kMaxEdges = std::size_t{1} << 21;
constexpr int kMaxPiecesPerCurve = 64;
// The flattened curve stays within this many pixels of the true one.
constexpr double kTolerancePx = 0.02;

struct Point {
    double x, y;
};

Point Scaled(const PathPoint& p, double width, double height) { return {p.x * width, p.y * height}; }

// Pieces for a cubic so that straight lines stay within the tolerance: the
// bound on a cubic's second derivative over the flatness of each piece.
int PiecesFor(const Point& p0, const Point& p1, const Point& p2, const Point& p3, int cap) {
    const double ax = p0.x - 2 * p1.x + p2.x, ay = p0.y - 2 * p1.y + p2.y;
    const double bx = p1.x - 2 * p2.x + p3.x, by = p1.y - 2 * p2.y + p3.y;
    const double d = std::max(std::hypot(ax, ay), std::hypot(bx, by));
    const double pieces = std::ceil(std::sqrt(0.75 * d / kTolerancePx));
    return static_cast<int>(std::clamp(pieces, 1.0, static_cast<double>(cap)));
}

float Combine(PathOperation operation, float below, float shape) {
    switch (operation) {
        case PathOperation::Combine: return below + shape - below * shape;
        case PathOperation::Subtract: return below * (1 - shape);
        case PathOperation::Intersect: return below * shape;
        case PathOperation::Exclude: break;
    }
    return below + shape - 2 * below * shape;
}

// Adds weight w over [a, b) of a row of count pixels: whole pixels into runs
// (a difference row, summed once at the end), partial ones into part.
void AddSpan(double a, double b, float w, std::size_t count, std::vector<float>& part, std::vector<float>& runs) {
    a = std::max(a, 0.0);
    b = std::min(b, static_cast<double>(count));
    if (b <= a) return;
    const auto ia = static_cast<std::size_t>(a);
    const auto ib = static_cast<std::size_t>(b);
    if (ia == ib) {
        part[ia] += static_cast<float>(b - a) * w;
        return;
    }
    part[ia] += static_cast<float>(ia + 1 - a) * w;
    runs[ia + 1] += w;
    runs[ib] -= w;
    if (ib < count) part[ib] += static_cast<float>(b - ib) * w;
}

}  // namespace

PathCoverage::PathCoverage(const VectorMask& mask, int canvasWidth, int canvasHeight)
    : startsFilled_(mask.StartsFilled), inverted_(mask.Inverted), density_(mask.Density) {
    std::size_t knots = 0;
    for (const PathSubpath& subpath : mask.Subpaths) knots += subpath.knots.size();
    const int cap = static_cast<int>(
        std::clamp<std::size_t>(kMaxEdges / std::max<std::size_t>(knots, 1), 1, kMaxPiecesPerCurve));
    for (const PathSubpath& subpath : mask.Subpaths) {
        if (subpath.startsComponent || components_.empty()) {
            components_.emplace_back().operation = subpath.operation;
        }
        AddSubpath(subpath, canvasWidth, canvasHeight, cap);
    }
    for (Component& component : components_) {
        std::sort(component.edges.begin(), component.edges.end(),
                  [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
        component.yMin = component.edges.empty() ? 0 : component.edges.front().y0;
        component.yMax = component.yMin;
        for (const Edge& edge : component.edges) component.yMax = std::max(component.yMax, edge.y1);
    }
}

// A subpath is filled as a closed outline: an open one is closed by a straight
// line back to its first anchor.
void PathCoverage::AddSubpath(const PathSubpath& subpath, double width, double height, int segmentCap) {
    const std::size_t n = subpath.knots.size();
    if (n < 2) return;
    Component& component = components_.back();
    auto addLine = [&](const Point& a, const Point& b) {
        if (a.y == b.y) return;
        if (a.y < b.y) {
            component.edges.push_back({a.x, a.y, b.x, b.y, 1});
        } else {
            component.edges.push_back({b.x, b.y, a.x, a.y, -1});
        }
    };
    const std::size_t segments = subpath.closed ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        const PathKnot& from = subpath.knots[i];
        const PathKnot& to = subpath.knots[(i + 1) % n];
        const Point p0 = Scaled(from.anchor, width, height), p1 = Scaled(from.after, width, height);
        const Point p2 = Scaled(to.before, width, height), p3 = Scaled(to.anchor, width, height);
        const int pieces = PiecesFor(p0, p1, p2, p3, segmentCap);
        Point previous = p0;
        for (int k = 1; k <= pieces; ++k) {
            const double t = static_cast<double>(k) / pieces, u = 1 - t;
            const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
            const Point next = k == pieces ? p3
                                           : Point{a * p0.x + b * p1.x + c * p2.x + d * p3.x,
                                                   a * p0.y + b * p1.y + c * p2.y + d * p3.y};
            addLine(previous, next);
            previous = next;
        }
    }
    if (!subpath.closed) {
        addLine(Scaled(subpath.knots[n - 1].anchor, width, height), Scaled(subpath.knots[0].anchor, width, height));
    }
}

// The component's coverage of the row into scratch.part, 0..1, by the
// non-zero winding rule.
void PathCoverage::FillComponent(const Component& component, std::int64_t docY, std::int64_t docX0, std::size_t count,
                                 PathScratch& scratch) const {
    scratch.part.assign(count, 0.0f);
    const double top = static_cast<double>(docY), bottom = top + 1;
    if (component.edges.empty() || component.yMax <= top || component.yMin >= bottom) return;
    scratch.runs.assign(count + 1, 0.0f);
    // The edges the row meets, once per row rather than once per sample line:
    // a path of many knots has most of its edges above or below the row.
    scratch.active.clear();
    for (std::size_t e = 0; e < component.edges.size(); ++e) {
        const Edge& edge = component.edges[e];
        if (edge.y0 >= bottom) break;
        if (edge.y1 > top) scratch.active.push_back(e);
    }
    const float weight = 1.0f / kSampleLines;
    for (int line = 0; line < kSampleLines; ++line) {
        const double y = top + (line + 0.5) / kSampleLines;
        scratch.crossings.clear();
        for (const std::size_t e : scratch.active) {
            const Edge& edge = component.edges[e];
            if (edge.y0 > y) break;
            if (y >= edge.y1) continue;
            const double x = edge.x0 + (y - edge.y0) * (edge.x1 - edge.x0) / (edge.y1 - edge.y0);
            scratch.crossings.emplace_back(x - static_cast<double>(docX0), edge.winding);
        }
        std::sort(scratch.crossings.begin(), scratch.crossings.end());
        int winding = 0;
        for (std::size_t i = 0; i + 1 < scratch.crossings.size(); ++i) {
            winding += scratch.crossings[i].second;
            if (winding != 0) {
                AddSpan(scratch.crossings[i].first, scratch.crossings[i + 1].first, weight, count, scratch.part,
                        scratch.runs);
            }
        }
    }
    float run = 0;
    for (std::size_t i = 0; i < count; ++i) {
        run += scratch.runs[i];
        scratch.part[i] = std::clamp(scratch.part[i] + run, 0.0f, 1.0f);
    }
}

void PathCoverage::Row(std::int64_t docY, std::int64_t docX0, std::span<std::uint8_t> out,
                       PathScratch& scratch) const {
    const std::size_t count = out.size();
    scratch.total.assign(count, startsFilled_ ? 1.0f : 0.0f);
    for (const Component& component : components_) {
        FillComponent(component, docY, docX0, count, scratch);
        for (std::size_t i = 0; i < count; ++i) {
            scratch.total[i] = Combine(component.operation, scratch.total[i], scratch.part[i]);
        }
    }
    const float density = density_ / 255.0f;
    for (std::size_t i = 0; i < count; ++i) {
        float v = std::clamp(scratch.total[i], 0.0f, 1.0f);
        if (inverted_) v = 1 - v;
        v = 1 - density * (1 - v);
        out[i] = static_cast<std::uint8_t>(std::lround(v * 255.0f));
    }
}

}  // namespace pfg
