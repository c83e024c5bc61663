#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/layer_group.h"
#include "document/layer_image.h"
#include "document/vector_mask.h"

namespace pfg {

// One image layer of a document. The attribute names are the ones every part
// of the system (and the stored files) speak of, so they stay as they are.
struct Layer {
    LayerImage Image;
    int PosX = 0;
    int PosY = 0;
    double Opacity = 1.0;
    bool Visible = true;
    bool IsMask = false;  // the layer mask of the layer directly below
    std::string Name;     // UTF-8
    bool Locked = false;
    bool Cropped = false;  // drawn only inside layer 0's rectangle

    // How the layer meets what lies below it; kept from the file it came from.
    std::string BlendMode = "norm";  // four-character key of the stored format
    bool Clipped = false;            // drawn only where the base layer below it has coverage
    // Only for mask layers: the colour outside the mask's rectangle, and a mask
    // the designer switched off (it then hides nothing).
    std::uint8_t MaskDefaultColor = 0;
    bool MaskDisabled = false;
    // Only for mask layers: how strongly the mask hides (255 fully, 0 not at
    // all) and its stored feather radius, both kept from the mask parameters.
    std::uint8_t MaskDensity = 255;
    double MaskFeatherPx = 0;
    // The layer's vector mask, if it has one: it shapes the layer on top of
    // its user mask.
    std::optional<VectorMask> Vector;
    // Enclosing folders, outermost first; empty for a layer at the top level.
    std::vector<LayerGroup> Groups;
    // Where this layer's opacity byte sits in the file it was loaded from, so
    // that a batch can change exactly that byte; empty for layers not from a
    // file. A mask layer has none: it shares its owner's record.
    std::optional<std::uint64_t> OpacityByteOffset;

    // The drawn size is always the image's own size in this system.
    int Width() const { return Image.Width(); }
    int Height() const { return Image.Height(); }

    // Copies the source's image and every attribute.
    void Assign(const Layer& source);
    // Resets the attributes to their defaults; the image is untouched.
    void SetDefaults();
};

}  // namespace pfg
