/*
 * Builds the layered album page used by the benchmark, always at the demo page size. The page has
 * paper, a ribbon, six photo frames each followed by its feather mask, a second ribbon and an
 * ornament: sixteen layers, six of them masks. Two random streams are used: RandomSource picks
 * tints and ribbon positions, and Noise, seeded from ItemSeed(seed, 1), adds pixel noise. The same
 * seed therefore gives the same page. RawPlaneBytes measures the result, and BenchPageName names
 * its file.
 */
#include "demo/bench_pages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>

#include "batch/random_source.h"
#include "demo/demo_templates.h"
#include "demo/noise.h"
#include "demo/page_layers.h"

namespace pfg::demo {

namespace {

struct Box {
    int x, y, w, h;
};

// Three landscape and three portrait frames, spread over the page.
constexpr std::array<Box, 6> kFrames{{{120, 120, 1000, 700},
                                      {1180, 120, 560, 760},
                                      {1800, 120, 560, 760},
                                      {120, 880, 560, 748},
                                      {740, 940, 840, 688},
                                      {1640, 940, 720, 688}}};

// Keeps noisy values inside a byte instead of letting them wrap, so 250 + 10 stays 255.
std::uint8_t Clamp(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

// A vertical gradient in blue, green, red order with noise of the given amplitude.
void NoisyGradient(LayerImage& image, const std::array<int, 3>& top, const std::array<int, 3>& bottom,
                   int amplitude, Noise& noise) {
    for (int y = 0; y < image.Height(); ++y) {
        std::uint8_t* row = image.Row(y);
        // A one-row image uses t = 0, which avoids dividing by zero.
        const double t = image.Height() > 1 ? y / double(image.Height() - 1) : 0.0;
        for (int x = 0; x < image.Width(); ++x) {
            for (int c = 0; c < 3; ++c) {
                // Interpolates each channel separately. For example, top 242 and bottom 200 at t =
                // 0.5 give 221 before noise.
                const int base = static_cast<int>(top[c] + (bottom[c] - top[c]) * t);
                // The plane is taken as three bytes per pixel, matching the pf24RGB images
                // allocated here.
                row[3 * x + c] = Clamp(base + noise.Next(amplitude));
            }
        }
    }
}

void Ribbon(Layer& layer, int y, int height, const std::array<int, 3>& colour, Noise& noise) {
    // Ribbons span the full page width. Top and bottom colours are equal, so the gradient is flat
    // and only the noise of amplitude 6 varies it.
    layer.Image.Allocate(kDemoPageWidth, height, PixelFormat::pf24RGB);
    NoisyGradient(layer.Image, colour, colour, 6, noise);
    FadeTowardsLongEdges(layer.Image.Alpha(), 180);
    layer.PosY = y;
    layer.Opacity = 0.8;
    layer.Name = "Ribbon";
}

void Ornament(Layer& layer) {
    PaintRingOrnament(layer, 600);
    // Placed 640 pixels in from the right and bottom edges of the page.
    layer.PosX = kDemoPageWidth - 640;
    layer.PosY = kDemoPageHeight - 640;
    layer.Opacity = 0.9;
}

void Frame(Layer& layer, const Box& box, int number, Noise& noise) {
    layer.Image.Allocate(box.w, box.h, PixelFormat::pf24RGB);
    NoisyGradient(layer.Image, {212, 205, 205}, {180, 172, 172}, 10, noise);
    layer.PosX = box.x;
    layer.PosY = box.y;
    layer.Name = "Photo " + std::to_string(number);
}

// Opaque inside, falling to 0 over the outer 24 pixels.
void Mask(Layer& layer, const Box& box) {
    PaintFeatherMask(layer, box.w, box.h, 24);
    layer.PosX = box.x;
    layer.PosY = box.y;
}

}  // namespace

LayeredDocument BuildBenchPage(std::uint64_t seed) {
    RandomSource random(seed);
    Noise noise(RandomSource::ItemSeed(seed, 1));
    LayeredDocument document;
    Layer& paper = document.Layers(0);
    paper.Image.Allocate(kDemoPageWidth, kDemoPageHeight, PixelFormat::pf24RGB);
    // The order of the random.Draw calls fixes which value each use gets. Reordering them changes
    // every page a seed produces.
    const int tint = random.Draw(40);
    // The drawn tint raises red and lowers blue at the bottom of the paper gradient.
    NoisyGradient(paper.Image, {242, 246, 250}, {200 + tint, 214, 232 - tint}, 24, noise);
    paper.Name = "Background";
    Ribbon(AddLayer(document), 80 + random.Draw(200), 400, {150, 110, 60 + random.Draw(100)}, noise);
    int number = 1;
    for (const Box& box : kFrames) {
        // Each mask is added right after its frame, so frames and masks alternate in the layer
        // list.
        Frame(AddLayer(document), box, number++, noise);
        Mask(AddLayer(document), box);
    }
    Ribbon(AddLayer(document), 1300 + random.Draw(100), 300, {90, 140, 170}, noise);
    Ornament(AddLayer(document));
    // The canvas is described as 300 dpi, 8 bits and 3 samples per pixel.
    IOParams& params = document.Params();
    params.Width = kDemoPageWidth;
    params.Height = kDemoPageHeight;
    params.DpiX = params.DpiY = 300;
    params.BitsPerSample = 8;
    params.SamplesPerPixel = 3;
    return document;
}

// Two-digit page numbers, so 7 gives "page_07_003_003.psd".
std::string BenchPageName(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "page_%02d_003_003.psd", number);
    return name;
}

std::uint64_t RawPlaneBytes(const LayeredDocument& document) {
    std::uint64_t bytes = 0;
    for (int i = 0; i < document.LayersCount(); ++i) {
        const Layer& layer = document.Layers(i);
        const std::uint64_t pixels = static_cast<std::uint64_t>(layer.Width()) * layer.Height();
        // Mask layers count one byte per pixel and other layers four. A 1000 x 700 frame adds
        // 2,800,000 bytes and its mask 700,000.
        bytes += layer.IsMask ? pixels : pixels * 4;
    }
    return bytes;
}

}  // namespace pfg::demo
