#pragma once

#include <cstdint>
#include <vector>

#include "document/layer_image.h"
#include "document/layered_document.h"
#include "document/rgb_color.h"

namespace pfg {

// The channels layers are blended in. A CMYK or L*a*b* document is blended in
// its own channels and converted to RGB once, at the end: converting each
// layer first and blending after gives other colours wherever layers are
// partly transparent, because neither conversion is linear in the channels.
// Rgb rows are blue, green, red; Cmyk rows are the bytes as the PSD stores
// them (255 = no ink, which blends like light); Lab rows are L, a + 128, b + 128.
enum class DrawSpace { Rgb, Cmyk, Lab };

constexpr int SpaceChannels(DrawSpace space) { return space == DrawSpace::Cmyk ? 4 : 3; }

// Cmyk when a layer to draw holds CMYK pixels, else Lab when one holds L*a*b*
// pixels, else Rgb. Layers of other formats (a placed RGB photo) are converted
// into that space.
DrawSpace DocumentDrawSpace(const LayeredDocument& document);

std::vector<std::uint8_t> ColourInSpace(RgbColor colour, DrawSpace space);

// Reused buffers of one drawing, so that rows are not allocated per layer.
struct SpaceScratch {
    std::vector<std::uint8_t> bgr;
    std::vector<std::uint8_t> row;
};

// Pixels [x0, x0 + count) of row y of image in the space's bytes. Points into
// the image itself where its format is the space's own.
const std::uint8_t* RowInSpace(const LayerImage& image, int y, int x0, int count, DrawSpace space,
                               SpaceScratch& scratch);

// count pixels of a row in the space to blue, green, red.
void SpaceRowToBgr(const std::uint8_t* row, int count, DrawSpace space, std::uint8_t* bgr);

}  // namespace pfg
