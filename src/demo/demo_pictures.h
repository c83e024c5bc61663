#pragma once

#include <cstdint>

#include "document/layer_image.h"

namespace pfg::cli {

// A landscape scene (sky, sun, clouds, rolling hills, trees) drawn from the
// seed, so that previews look like photo pages. Cheap: a few passes per pixel.
LayerImage DrawDemoPhoto(int widthPx, int heightPx, std::uint64_t seed);

// A soft pastel gradient with blurred discs, for spread backgrounds.
LayerImage DrawDemoBackground(int widthPx, int heightPx, std::uint64_t seed);

}  // namespace pfg::cli
