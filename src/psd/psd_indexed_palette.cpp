/*
 * Maps a layer image onto a given colour table. ConformToPalette converts a copy to pf24RGB, finds
 * each pixel's nearest table entry through Nearest and a per-call cache, then replaces the image
 * with the indexed result, carrying the old alpha across.
 */
#include "psd/psd_indexed_palette.h"

#include <memory>
#include <unordered_map>

#include "imaging/pixel_conversion.h"

namespace pfg {

namespace {

std::uint8_t Nearest(const Palette& palette, int r, int g, int b) {
    int best = 0;
    int bestDistance = INT32_MAX;
    for (int i = 0; i < 256; ++i) {
        const RgbColor& c = palette[static_cast<std::size_t>(i)];
        const int d = (c.red - r) * (c.red - r) + (c.green - g) * (c.green - g) + (c.blue - b) * (c.blue - b);
        // Strict less-than keeps the lowest index among equal distances, and an exact match (d ==
        // 0) ends the search early.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
            if (d == 0) break;
        }
    }
    return static_cast<std::uint8_t>(best);
}

}  // namespace

void ConformToPalette(LayerImage& image, const Palette& palette) {
    if (image.Format() == PixelFormat::pf8p && image.GetPalette() == palette) return;
    LayerImage rgb = image;
    if (rgb.Format() != PixelFormat::pf24RGB) ConvertPixelFormat(rgb, PixelFormat::pf24RGB);
    LayerImage out(rgb.Width(), rgb.Height(), PixelFormat::pf8p);
    out.GetPalette() = palette;
    std::unordered_map<std::uint32_t, std::uint8_t> cache;
    for (int y = 0; y < rgb.Height(); ++y) {
        const std::uint8_t* in = rgb.Row(y);
        std::uint8_t* dst = out.Row(y);
        for (int x = 0; x < rgb.Width(); ++x) {
            // pf24RGB rows hold each pixel as blue, green, red, in that byte order.
            const std::uint8_t b = in[3 * x], g = in[3 * x + 1], r = in[3 * x + 2];
            // Each distinct colour is searched once; for example r = 1, g = 2, b = 3 gives key
            // 0x010203.
            const std::uint32_t key = (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
            auto it = cache.find(key);
            if (it == cache.end()) it = cache.emplace(key, Nearest(palette, r, g, b)).first;
            dst[x] = it->second;
        }
    }
    // The indexed image is built fresh, so the alpha is copied from the original before the
    // original is replaced.
    if (const AlphaChannel* alpha = image.AlphaOrNull()) out.SetAlpha(std::make_unique<AlphaChannel>(*alpha));
    image = std::move(out);
}

}  // namespace pfg
