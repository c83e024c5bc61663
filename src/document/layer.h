#pragma once

#include <string>

#include "document/layer_image.h"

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

    // The drawn size is always the image's own size in this system.
    int Width() const { return Image.Width(); }
    int Height() const { return Image.Height(); }

    // Copies the source's image and every attribute.
    void Assign(const Layer& source);
    // Resets the attributes to their defaults; the image is untouched.
    void SetDefaults();
};

}  // namespace pfg
