#pragma once

#include <cstdint>

#include "batch/random_source.h"
#include "document/layer_image.h"

namespace pfg::demo {

// Colour in 0..255 per channel, kept in double while shapes are blended.
struct DemoColor {
    double r = 0;
    double g = 0;
    double b = 0;
};

DemoColor Mix(const DemoColor& a, const DemoColor& b, double t);

// Reads and writes pf24RGB pixels, which are stored blue, green, red.
DemoColor PixelAt(const LayerImage& image, int x, int y);
void PutPixel(LayerImage& image, int x, int y, const DemoColor& c);
// Blends c over the pixel with coverage 0..1.
void BlendPixel(LayerImage& image, int x, int y, const DemoColor& c, double coverage);

// A soft disc (coverage falling to 0 at the rim) blended over the image.
void BlendSoftDisc(LayerImage& image, double cx, double cy, double rx, double ry, const DemoColor& c,
                   double strength);

// Uniform double in [lo, hi) from the demo's seeded generator.
double Uniform(RandomSource& random, double lo, double hi);

}  // namespace pfg::demo
