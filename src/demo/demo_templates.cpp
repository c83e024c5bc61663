#include "demo/demo_templates.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "demo/demo_canvas.h"
#include "demo/page_layers.h"

namespace pfg::demo {

namespace {

// Sizes of the full-size page; a demo drawn smaller divides them all.
struct PageMetrics {
    int width;
    int height;
    int ribbonHeight;
    int ornamentSize;
    int ornamentInset;
    int featherPx;
};

PageMetrics Metrics(int divisor) {
    return {kDemoPageWidth / divisor, kDemoPageHeight / divisor, 220 / divisor,
            420 / divisor, 460 / divisor, std::max(2, 24 / divisor)};
}

// The page's paper. On a spread-wide canvas (spreadWidth > page width) a left
// page's paper covers the whole spread, while a right page's paper leaves the
// left half transparent: layers loaded from a PSD are clipped to layer 0's
// rectangle when drawn, and a spread's layer 0 is its left page's, so both
// pages must be drawn across the spread for the right page to show beside the left.
void Paper(Layer& layer, const PageMetrics& page, const DemoColor& tint, int spreadWidth, int offsetX) {
    layer.Image.Allocate(spreadWidth, page.height, PixelFormat::pf24RGB);
    for (int y = 0; y < page.height; ++y) {
        const DemoColor row = Mix({250, 248, 242}, tint, y / double(page.height));
        for (int x = 0; x < spreadWidth; ++x) PutPixel(layer.Image, x, y, row);
    }
    if (offsetX > 0) {
        AlphaChannel& alpha = layer.Image.Alpha();
        for (int y = 0; y < page.height; ++y) std::fill_n(alpha.Row(y), offsetX, std::uint8_t{0});
        alpha.SetFull(false);
    }
    layer.Name = "Background";
}

// A ribbon across the page whose transparency fades towards both long edges.
void Ribbon(Layer& layer, const PageMetrics& page, const DemoColor& colour, int y, int offsetX) {
    layer.Image.Allocate(page.width, page.ribbonHeight, PixelFormat::pf24RGB);
    layer.Image.Fill({static_cast<std::uint8_t>(colour.r), static_cast<std::uint8_t>(colour.g),
                      static_cast<std::uint8_t>(colour.b)});
    FadeTowardsLongEdges(layer.Image.Alpha(), 170);
    layer.PosX = offsetX;
    layer.PosY = y;
    layer.Opacity = 0.8;
    layer.Name = "Ribbon";
}

// A ring ornament in a corner, opaque at its middle radius and fading out.
void Ornament(Layer& layer, const PageMetrics& page, int offsetX) {
    PaintRingOrnament(layer, page.ornamentSize);
    // Inside the page: the saved canvas covers every layer.
    layer.PosX = offsetX + page.width - page.ornamentInset;
    layer.PosY = page.height - page.ornamentInset;
    layer.Opacity = 0.9;
}

// A grey placeholder with a diagonal cross, as designers leave in empty frames.
void FrameLayer(Layer& layer, const DemoFrame& frame, int number, int offsetX) {
    layer.Image.Allocate(frame.w, frame.h, PixelFormat::pf24RGB);
    const double thickness = 4.0 * std::max(frame.w, frame.h);
    for (int y = 0; y < frame.h; ++y) {
        for (int x = 0; x < frame.w; ++x) {
            const double a = std::abs(double(x) * frame.h - double(y) * frame.w);
            const double b = std::abs(double(frame.w - 1 - x) * frame.h - double(y) * frame.w);
            const bool line = a < thickness || b < thickness;
            PutPixel(layer.Image, x, y, line ? DemoColor{150, 150, 160} : DemoColor{205, 205, 212});
        }
    }
    layer.PosX = offsetX + frame.x;
    layer.PosY = frame.y;
    layer.Visible = !frame.hidden;
    layer.Opacity = frame.exempt ? 0.97 : 1.0;
    layer.Name = "Photo " + std::to_string(number);
}

// Full inside, falling linearly to 0 over the last featherPx pixels of each edge.
void SoftMask(Layer& layer, const DemoFrame& frame, int featherPx, int offsetX) {
    PaintFeatherMask(layer, frame.w, frame.h, featherPx);
    layer.PosX = offsetX + frame.x;
    layer.PosY = frame.y;
}

}  // namespace

std::vector<DemoTemplate> DemoTemplates(int divisor) {
    std::vector<DemoTemplate> layouts{
        {"left", {{120, 120, 1400, 950}, {120, 1130, 700, 498}, {1580, 120, 780, 1508}}},
        {"right",
         {{120, 120, 740, 1100}, {920, 120, 740, 1100}, {1720, 120, 640, 427}, {1720, 607, 640, 640},
          {120, 1280, 1540, 348, true}}},
        {"left",
         {{120, 120, 1000, 1000}, {1180, 120, 1180, 786}, {1180, 966, 1180, 662}, {120, 1180, 1000, 448, false, true}}},
        {"right", {{120, 120, 1000, 1508}, {1180, 120, 560, 840}, {1800, 120, 560, 840}, {1180, 1020, 1180, 608}}},
        {"left",
         {{120, 120, 706, 600}, {887, 120, 706, 600}, {1654, 120, 706, 600}, {120, 780, 540, 848},
          {720, 780, 540, 848}, {1320, 780, 540, 848}}},
        {"right", {{120, 120, 2240, 900}, {120, 1080, 548, 548}, {728, 1080, 548, 548}, {1336, 1080, 366, 548}}},
        {"left", {{120, 120, 1100, 1508}, {1280, 120, 1080, 720}, {1280, 900, 520, 728}, {1840, 900, 520, 728}}},
        {"right", {{120, 120, 1090, 727}, {1270, 120, 1090, 727}, {120, 907, 480, 721}, {660, 907, 480, 721}}},
    };
    for (DemoTemplate& layout : layouts) {
        for (DemoFrame& f : layout.frames) {
            f = {f.x / divisor, f.y / divisor, f.w / divisor, f.h / divisor, f.hidden, f.exempt};
        }
    }
    return layouts;
}

PlaceholderCounts DemoCounts(const DemoTemplate& layout) {
    PlaceholderCounts counts;
    for (const DemoFrame& frame : layout.frames) {
        if (frame.exempt) continue;
        ++(frame.w >= frame.h ? counts.LandscapeCount : counts.PortraitCount);
    }
    return counts;
}

std::string DemoTemplateName(const DemoTemplate& layout) {
    const PlaceholderCounts counts = DemoCounts(layout);
    char fields[16];
    std::snprintf(fields, sizeof fields, "_%03d_%03d", counts.LandscapeCount % 1000, counts.PortraitCount % 1000);
    return layout.side + fields + ".psd";
}

LayeredDocument BuildDemoTemplate(const DemoTemplate& layout, std::uint64_t seed, int divisor, bool spreadWide) {
    const PageMetrics page = Metrics(divisor);
    RandomSource random(seed);
    const DemoColor tint{Uniform(random, 200, 240), Uniform(random, 200, 240), Uniform(random, 200, 240)};
    const DemoColor accent{Uniform(random, 90, 200), Uniform(random, 60, 160), Uniform(random, 60, 160)};
    const int spreadWidth = spreadWide ? 2 * page.width : page.width;
    const int offsetX = spreadWide && layout.side == "right" ? page.width : 0;
    LayeredDocument document;
    Paper(document.Layers(0), page, tint, spreadWidth, offsetX);
    Ribbon(AddLayer(document), page, accent, random.Draw(page.height - page.ribbonHeight), offsetX);
    int number = 1;
    for (const DemoFrame& frame : layout.frames) {
        FrameLayer(AddLayer(document), frame, number++, offsetX);
        SoftMask(AddLayer(document), frame, page.featherPx, offsetX);
    }
    Ornament(AddLayer(document), page, offsetX);
    IOParams& params = document.Params();
    params.Width = spreadWidth;
    params.Height = page.height;
    params.DpiX = params.DpiY = 300;
    params.BitsPerSample = 8;
    params.SamplesPerPixel = 3;
    return document;
}

}  // namespace pfg::demo
