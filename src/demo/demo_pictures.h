#pragma once

#include <cstdint>

#include "document/layer_image.h"

namespace pfg::demo {

// A landscape scene (sky, sun, clouds, rolling hills, trees) drawn from the
// seed, so that previews look like photo pages. Cheap: a few passes per pixel.
LayerImage DrawDemoPhoto(int widthPx, int heightPx, std::uint64_t seed);

// A soft pastel gradient with blurred discs, for spread backgrounds.
LayerImage DrawDemoBackground(int widthPx, int heightPx, std::uint64_t seed);

// Sensor grain of +-6 levels on every byte: the drawn scenes are smooth, and
// a smooth JPEG decodes much faster than a camera's file of the same size.
LayerImage Grained(LayerImage image, std::uint64_t seed);

}  // namespace pfg::demo
