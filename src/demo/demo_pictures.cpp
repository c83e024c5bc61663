/*
 * Draws the demo's synthetic pictures from a seed: a landscape photo from a sky theme, layered
 * hills, clouds and trees, then a pastel page background and a grain pass. Every choice comes from
 * one RandomSource in a fixed order: theme, horizon, hill shapes, sun, clouds, then trees. A seed
 * therefore always gives the same picture, and reordering any draw changes everything drawn after
 * it. HillTops fixes each column's hill edges once; DrawScene colours every pixel from those
 * edges, and the trees stand on the front edge.
 */
#include "demo/demo_pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "demo/demo_canvas.h"
#include "demo/noise.h"

namespace pfg::demo {

namespace {

// Colours of one sky mood: the gradient's two ends, the sun, and the farthest and nearest hill.
struct SkyTheme {
    DemoColor zenith;
    DemoColor horizon;
    DemoColor sun;
    DemoColor farHill;
    DemoColor nearHill;
};

constexpr std::array<SkyTheme, 4> kThemes{{
    {{52, 104, 196}, {176, 210, 240}, {255, 248, 220}, {120, 150, 150}, {60, 120, 40}},  // midday
    {{40, 44, 108}, {252, 150, 88}, {255, 214, 140}, {110, 80, 110}, {50, 50, 40}},      // dusk
    {{92, 144, 214}, {250, 222, 176}, {255, 240, 200}, {140, 160, 130}, {96, 140, 50}},  // morning
    {{120, 130, 150}, {208, 212, 220}, {240, 240, 235}, {110, 120, 120}, {70, 100, 70}},  // overcast
}};

// DrawScene mixes hill colours by k / 2.0, which spans 0 to 1 only for three hills.
constexpr int kHills = 3;

// Top edge of each hill, back to front, as two sine waves over a base line.
std::vector<std::vector<int>> HillTops(int w, int h, double horizon, RandomSource& random) {
    std::vector<std::vector<int>> tops(kHills, std::vector<int>(static_cast<std::size_t>(w)));
    for (int k = 0; k < kHills; ++k) {
        // Bases step down the ground below the horizon: with h = 1000 and horizon 500 they fall at
        // 500, 610 and 720.
        const double base = horizon + k * (h - horizon) * 0.22;
        // Nearer hills get a smaller swell, divided by k + 1.
        const double amplitude = h * Uniform(random, 0.03, 0.09) / (k + 1);
        // 6.2832 is one full turn, so f1 puts one to three waves across the width and f2 three to
        // seven.
        const double f1 = Uniform(random, 1.0, 3.0) * 6.2832 / w;
        const double f2 = Uniform(random, 3.0, 7.0) * 6.2832 / w;
        const double p1 = Uniform(random, 0, 6.2832);
        const double p2 = Uniform(random, 0, 6.2832);
        for (int x = 0; x < w; ++x) {
            const double wave = 0.7 * std::sin(x * f1 + p1) + 0.3 * std::sin(x * f2 + p2);
            // Subtracting raises the top where the wave is positive, since y grows downward.
            tops[k][static_cast<std::size_t>(x)] = static_cast<int>(base - amplitude * wave);
        }
    }
    return tops;
}

DemoColor SkyAt(const SkyTheme& theme, double t, double x, double y, double sunX, double sunY, double sunR) {
    // Below the horizon t is clamped, so the sky there stays the horizon colour.
    DemoColor c = Mix(theme.zenith, theme.horizon, std::clamp(t, 0.0, 1.0));
    const double dx = x - sunX;
    const double dy = y - sunY;
    const double d2 = (dx * dx + dy * dy) / (sunR * sunR);
    // Inside the sun's radius the disc is flat sun colour.
    if (d2 < 1.0) return theme.sun;
    // A halo out to five radii (d2 < 25) with weight 0.6 (1 - d2/25)^2: about 0.55 at the sun's
    // rim, 0 at five radii.
    if (d2 < 25.0) c = Mix(c, theme.sun, 0.6 * (1.0 - d2 / 25.0) * (1.0 - d2 / 25.0));
    return c;
}

void DrawScene(LayerImage& image, const SkyTheme& theme, const std::vector<std::vector<int>>& tops,
               double horizon, RandomSource& random) {
    const int w = image.Width();
    const int h = image.Height();
    const double sunX = Uniform(random, 0.1, 0.9) * w;
    const double sunY = Uniform(random, 0.15, 0.7) * horizon;
    const double sunR = Uniform(random, 0.035, 0.06) * std::min(w, h);
    std::array<DemoColor, kHills> hill;
    // The back hill is the far colour hazed 35 % toward the horizon, the middle hill lies halfway
    // to the near colour, and the front hill is the near colour.
    for (int k = 0; k < kHills; ++k) hill[k] = Mix(Mix(theme.farHill, theme.horizon, 0.35), theme.nearHill, k / 2.0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Starting from the front hill, steps back past every hill whose top lies below this
            // row; the first hill left covers the pixel, and if none is left the pixel is sky.
            int k = kHills - 1;
            while (k >= 0 && y < tops[static_cast<std::size_t>(k)][static_cast<std::size_t>(x)]) --k;
            if (k < 0) {
                PutPixel(image, x, y, SkyAt(theme, y / horizon, x, y, sunX, sunY, sunR));
                continue;
            }
            // Hills darken towards their foot, like light falling on a slope.
            const double depth = (y - tops[static_cast<std::size_t>(k)][static_cast<std::size_t>(x)]) / double(h);
            // Darkening reaches its cap of 0.5 a third of the image height below the hill's top.
            PutPixel(image, x, y, Mix(hill[static_cast<std::size_t>(k)], {20, 30, 20}, std::min(0.5, depth * 1.5)));
        }
    }
}

void DrawClouds(LayerImage& image, double horizon, RandomSource& random) {
    const int count = 2 + random.Draw(4);
    for (int i = 0; i < count; ++i) {
        const double cx = Uniform(random, 0, image.Width());
        const double cy = Uniform(random, 0.1, 0.5) * horizon;
        const double rx = Uniform(random, 0.06, 0.14) * image.Width();
        for (int puff = 0; puff < 3; ++puff) {
            // Each cloud is three flat ellipses, 0.6 rx by 0.25 rx, set 0.6 rx apart side by side
            // with a little vertical jitter.
            BlendSoftDisc(image, cx + (puff - 1) * rx * 0.6, cy + Uniform(random, -0.2, 0.2) * rx, rx * 0.6,
                          rx * 0.25, {250, 250, 252}, 0.8);
        }
    }
}

void DrawTree(LayerImage& image, int baseX, int baseY, int heightPx) {
    const DemoColor needles{30, 70, 35};
    const DemoColor trunk{70, 50, 30};
    // A triangle from the apex down to baseY, widening to a quarter of the height on each side,
    // then a trunk one sixth of the height tall.
    const int halfWidth = heightPx / 4;
    const int trunkHeight = heightPx / 6;
    const int apexY = baseY - heightPx;
    // Rows and columns are clipped to the image, so a tree may hang off any edge.
    for (int y = std::max(0, apexY); y < std::min(image.Height(), baseY + trunkHeight); ++y) {
        // With heightPx 120, halfWidth is 30, so halfway down (y - apexY = 60) the crown reaches
        // 15 pixels each side; the trunk's half width is 5.
        const int reach = y < baseY ? (y - apexY) * halfWidth / heightPx : heightPx / 24;
        const DemoColor& c = y < baseY ? needles : trunk;
        for (int x = std::max(0, baseX - reach); x <= std::min(image.Width() - 1, baseX + reach); ++x) {
            PutPixel(image, x, y, c);
        }
    }
}

}  // namespace

LayerImage DrawDemoPhoto(int widthPx, int heightPx, std::uint64_t seed) {
    RandomSource random(seed);
    LayerImage image(widthPx, heightPx, PixelFormat::pf24RGB);
    const SkyTheme& theme = kThemes[static_cast<std::size_t>(random.Draw(static_cast<int>(kThemes.size())))];
    const double horizon = heightPx * Uniform(random, 0.45, 0.62);
    const auto tops = HillTops(widthPx, heightPx, horizon, random);
    DrawScene(image, theme, tops, horizon, random);
    DrawClouds(image, horizon, random);
    const int trees = 3 + random.Draw(6);
    const auto& front = tops[kHills - 1];
    for (int i = 0; i < trees; ++i) {
        const int x = random.Draw(widthPx);
        const int height = static_cast<int>(heightPx * Uniform(random, 0.08, 0.2));
        // The base sits a third of the tree's height below the front hill's top, which hides the
        // trunk's foot in the hill.
        DrawTree(image, x, front[static_cast<std::size_t>(x)] + height / 3, height);
    }
    return image;
}

LayerImage DrawDemoBackground(int widthPx, int heightPx, std::uint64_t seed) {
    RandomSource random(seed);
    LayerImage image(widthPx, heightPx, PixelFormat::pf24RGB);
    const DemoColor from{Uniform(random, 200, 250), Uniform(random, 200, 250), Uniform(random, 200, 250)};
    const DemoColor to{Uniform(random, 150, 220), Uniform(random, 150, 220), Uniform(random, 150, 220)};
    for (int y = 0; y < heightPx; ++y) {
        for (int x = 0; x < widthPx; ++x) {
            // A diagonal gradient: (x + y) / (w + h) runs from 0 at the top-left to just under 1
            // at the bottom-right.
            PutPixel(image, x, y, Mix(from, to, (x + y) / double(widthPx + heightPx)));
        }
    }
    // Twelve white discs, 3 to 12 % of the width in radius, at 20 to 50 % strength.
    for (int i = 0; i < 12; ++i) {
        const double r = Uniform(random, 0.03, 0.12) * widthPx;
        BlendSoftDisc(image, Uniform(random, 0, widthPx), Uniform(random, 0, heightPx), r, r, {255, 255, 255},
                      Uniform(random, 0.2, 0.5));
    }
    return image;
}

// Takes the image by value and returns the grained copy.
LayerImage Grained(LayerImage image, std::uint64_t seed) {
    Noise noise(seed);
    for (std::uint8_t& byte : image.Pixels()) {
        const int v = byte + noise.Next(6);
        // Each byte moves by -6..6 and is clamped, so 250 + 6 stays 255.
        byte = static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
    }
    return image;
}

}  // namespace pfg::demo
