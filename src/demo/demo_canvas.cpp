/*
 * Pixel-level drawing helpers for the demo's generated pictures. Colours stay as doubles and are
 * mixed linearly, then rounded to bytes only when written into a 24-bit image. Uniform turns the
 * seeded generator into real-valued draws.
 */
#include "demo/demo_canvas.h"

#include <algorithm>
#include <cmath>

namespace pfg::demo {

namespace {
// Rounds to nearest after clamping: 127.6 becomes 128, and anything above 255 stays 255.
std::uint8_t ToByte(double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0) + 0.5); }
}  // namespace

DemoColor Mix(const DemoColor& a, const DemoColor& b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

DemoColor PixelAt(const LayerImage& image, int x, int y) {
    // Three bytes per pixel, so pixel x starts at byte 3x of its row.
    const std::uint8_t* p = image.Row(y) + static_cast<std::size_t>(x) * 3;
    return {double(p[2]), double(p[1]), double(p[0])};
}

void PutPixel(LayerImage& image, int x, int y, const DemoColor& c) {
    std::uint8_t* p = image.Row(y) + static_cast<std::size_t>(x) * 3;
    p[0] = ToByte(c.b);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.r);
}

void BlendPixel(LayerImage& image, int x, int y, const DemoColor& c, double coverage) {
    PutPixel(image, x, y, Mix(PixelAt(image, x, y), c, coverage));
}

void BlendSoftDisc(LayerImage& image, double cx, double cy, double rx, double ry, const DemoColor& c,
                   double strength) {
    // The ellipse's bounding box, clipped to the image so that negative or overflowing bounds stay
    // inside.
    const int x0 = std::max(0, static_cast<int>(cx - rx));
    const int x1 = std::min(image.Width() - 1, static_cast<int>(cx + rx));
    const int y0 = std::max(0, static_cast<int>(cy - ry));
    const int y1 = std::min(image.Height() - 1, static_cast<int>(cy + ry));
    for (int y = y0; y <= y1; ++y) {
        const double dy = (y - cy) / ry;
        for (int x = x0; x <= x1; ++x) {
            const double dx = (x - cx) / rx;
            const double d2 = dx * dx + dy * dy;
            // Coverage falls with squared distance: at half the radius (d2 = 0.25), a strength of
            // 0.8 gives 0.6.
            if (d2 < 1.0) BlendPixel(image, x, y, c, strength * (1.0 - d2));
        }
    }
}

double Uniform(RandomSource& random, double lo, double hi) {
    constexpr int kSteps = 1 << 24;
    // Scales a draw from 2^24 steps onto the range.
    return lo + (hi - lo) * random.Draw(kSteps) / double(kSteps);
}

}  // namespace pfg::demo
