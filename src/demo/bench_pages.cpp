#include "demo/bench_pages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>

#include "batch/random_source.h"
#include "demo/demo_templates.h"

namespace pfg::cli {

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

// xorshift32: the noise needs speed, not quality; a seed gives the same page everywhere.
class Noise {
public:
    explicit Noise(std::uint64_t seed) : state_(static_cast<std::uint32_t>(seed | 1u)) {}
    int Next(int amplitude) {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<int>(state_ % static_cast<std::uint32_t>(2 * amplitude + 1)) - amplitude;
    }

private:
    std::uint32_t state_;
};

std::uint8_t Clamp(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

Layer& AddLayer(LayeredDocument& document) {
    document.LayersInsert(document.LayersCount(), std::make_unique<Layer>());
    return document.Layers(document.LayersCount() - 1);
}

// A vertical gradient in blue, green, red order with noise of the given amplitude.
void NoisyGradient(LayerImage& image, const std::array<int, 3>& top, const std::array<int, 3>& bottom,
                   int amplitude, Noise& noise) {
    for (int y = 0; y < image.Height(); ++y) {
        std::uint8_t* row = image.Row(y);
        const double t = image.Height() > 1 ? y / double(image.Height() - 1) : 0.0;
        for (int x = 0; x < image.Width(); ++x) {
            for (int c = 0; c < 3; ++c) {
                const int base = static_cast<int>(top[c] + (bottom[c] - top[c]) * t);
                row[3 * x + c] = Clamp(base + noise.Next(amplitude));
            }
        }
    }
}

void Ribbon(Layer& layer, int y, int height, const std::array<int, 3>& colour, Noise& noise) {
    layer.Image.Allocate(kDemoPageWidth, height, PixelFormat::pf24RGB);
    NoisyGradient(layer.Image, colour, colour, 6, noise);
    AlphaChannel& alpha = layer.Image.Alpha();
    for (int row = 0; row < height; ++row) {
        const double v = 1.0 - std::abs(2.0 * row / (height - 1) - 1.0);
        std::fill_n(alpha.Row(row), alpha.Width(), static_cast<std::uint8_t>(180 * v));
    }
    alpha.SetFull(false);
    layer.PosY = y;
    layer.Opacity = 0.8;
    layer.Name = "Ribbon";
}

void Ornament(Layer& layer) {
    constexpr int kSize = 600;
    layer.Image.Allocate(kSize, kSize, PixelFormat::pf24RGB);
    layer.Image.Fill({214, 178, 96});
    AlphaChannel& alpha = layer.Image.Alpha();
    for (int row = 0; row < kSize; ++row) {
        for (int col = 0; col < kSize; ++col) {
            const double r = std::hypot(col - kSize / 2.0, row - kSize / 2.0) / (kSize / 2.0);
            alpha.Row(row)[col] = static_cast<std::uint8_t>(230 * std::max(0.0, 1.0 - std::abs(r - 0.75) / 0.12));
        }
    }
    alpha.SetFull(false);
    layer.PosX = kDemoPageWidth - 640;
    layer.PosY = kDemoPageHeight - 640;
    layer.Opacity = 0.9;
    layer.Name = "Ornament";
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
    constexpr int kFeather = 24;
    layer.Image.Allocate(box.w, box.h, PixelFormat::pf8g);
    for (int y = 0; y < box.h; ++y) {
        std::uint8_t* row = layer.Image.Row(y);
        for (int x = 0; x < box.w; ++x) {
            const int edge = std::min({x, y, box.w - 1 - x, box.h - 1 - y});
            row[x] = static_cast<std::uint8_t>(edge >= kFeather ? 255 : edge * 255 / kFeather);
        }
    }
    layer.PosX = box.x;
    layer.PosY = box.y;
    layer.IsMask = true;
    layer.Visible = false;
}

}  // namespace

LayeredDocument BuildBenchPage(std::uint64_t seed) {
    RandomSource random(seed);
    Noise noise(RandomSource::ItemSeed(seed, 1));
    LayeredDocument document;
    Layer& paper = document.Layers(0);
    paper.Image.Allocate(kDemoPageWidth, kDemoPageHeight, PixelFormat::pf24RGB);
    const int tint = random.Draw(40);
    NoisyGradient(paper.Image, {242, 246, 250}, {200 + tint, 214, 232 - tint}, 24, noise);
    paper.Name = "Background";
    Ribbon(AddLayer(document), 80 + random.Draw(200), 400, {150, 110, 60 + random.Draw(100)}, noise);
    int number = 1;
    for (const Box& box : kFrames) {
        Frame(AddLayer(document), box, number++, noise);
        Mask(AddLayer(document), box);
    }
    Ribbon(AddLayer(document), 1300 + random.Draw(100), 300, {90, 140, 170}, noise);
    Ornament(AddLayer(document));
    IOParams& params = document.Params();
    params.Width = kDemoPageWidth;
    params.Height = kDemoPageHeight;
    params.DpiX = params.DpiY = 300;
    params.BitsPerSample = 8;
    params.SamplesPerPixel = 3;
    return document;
}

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
        bytes += layer.IsMask ? pixels : pixels * 4;
    }
    return bytes;
}

}  // namespace pfg::cli
