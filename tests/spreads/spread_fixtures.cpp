/*
 * Builds small inputs for the spread tests and reads their pixels back. SolidLayer makes a
 * one-colour layer at a position, and TransparentLayer makes a white one with an all-zero alpha.
 * SaveTemplate writes a list of layers out as a PSD. PixelAt reads one pixel, and ColorNear
 * compares it with a per-channel tolerance.
 */
#include "spreads/spread_fixtures.h"

#include <cstdlib>
#include <fstream>
#include <memory>

#include "document/layered_document.h"
#include "imaging/jpeg_codec.h"
#include "psd/psd_saver.h"

namespace pfg::test {

Layer SolidLayer(int x, int y, int widthPx, int heightPx, RgbColor color, double opacity) {
    Layer layer;
    layer.Image.Allocate(widthPx, heightPx, PixelFormat::pf24RGB);
    layer.Image.Fill(color);
    layer.PosX = x;
    layer.PosY = y;
    layer.Opacity = opacity;
    return layer;
}

Layer TransparentLayer(int widthPx, int heightPx) {
    // The colour bytes stay white; the alpha channel added next makes every pixel transparent.
    Layer layer = SolidLayer(0, 0, widthPx, heightPx, {255, 255, 255});
    layer.Image.SetAlpha(std::make_unique<AlphaChannel>(widthPx, heightPx, std::uint8_t{0}));
    return layer;
}

void SaveTemplate(const std::filesystem::path& file, const std::vector<Layer>& layers) {
    LayeredDocument document;
    // The first layer replaces the document's layer 0 instead of being inserted; layers.at(0)
    // throws std::out_of_range on an empty list. Each further layer goes on top, inserted at the
    // current count.
    document.Layers(0).Assign(layers.at(0));
    for (std::size_t i = 1; i < layers.size(); ++i) {
        document.LayersInsert(document.LayersCount(), std::make_unique<Layer>(layers[i]));
    }
    // Parent folders are created first so the PSD can be written into a fresh temporary path.
    std::filesystem::create_directories(file.parent_path());
    SaveToFilePSD(document, file);
}

RgbColor PixelAt(const LayerImage& image, int x, int y) {
    // Three bytes per pixel, so x = 4 starts at byte 12 of row y.
    const std::uint8_t* p = image.Row(y) + static_cast<std::size_t>(x) * 3;
    return {p[2], p[1], p[0]};  // pf24RGB keeps blue first
}

::testing::AssertionResult ColorNear(const LayerImage& image, int x, int y, RgbColor want, int tolerance) {
    if (x < 0 || y < 0 || x >= image.Width() || y >= image.Height()) {
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") lies outside the image";
    }
    const RgbColor got = PixelAt(image, x, y);
    // Each channel is compared on its own. With tolerance 16 and want red 110, a red of 120 passes
    // (10) and a red of 130 fails (20).
    const bool near = std::abs(got.red - want.red) <= tolerance && std::abs(got.green - want.green) <= tolerance &&
                      std::abs(got.blue - want.blue) <= tolerance;
    if (near) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << int(got.red) << ","
                                         << int(got.green) << "," << int(got.blue) << ", want " << int(want.red) << ","
                                         << int(want.green) << "," << int(want.blue);
}

}  // namespace pfg::test
