#pragma once

#include <filesystem>
#include <vector>

#include "document/layer.h"
#include "document/rgb_color.h"
#include "support/picture_fixtures.h"

#include <gtest/gtest.h>

namespace pfg::test {

// Small spreads built in the test: solid layers, templates saved as PSD and
// solid JPEG pictures, and a tolerant pixel check for what JPEG gives back.

// A pf24RGB layer of one colour, opaque; TransparentLayer is fully transparent at 0, 0.
Layer SolidLayer(int x, int y, int widthPx, int heightPx, RgbColor color, double opacity = 1.0);
Layer TransparentLayer(int widthPx, int heightPx);

// Saves the layers (the first one becomes layer 0) as a PSD template.
void SaveTemplate(const std::filesystem::path& file, const std::vector<Layer>& layers);


RgbColor PixelAt(const LayerImage& image, int x, int y);

// JPEG at quality 70 moves flat colours by a few levels only.
::testing::AssertionResult ColorNear(const LayerImage& image, int x, int y, RgbColor want, int tolerance = 16);

}  // namespace pfg::test
