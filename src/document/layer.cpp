/*
 * Copies a layer wholesale and resets its attributes while leaving its pixels in place.
 */
#include "document/layer.h"

namespace pfg {

void Layer::Assign(const Layer& source) {
    // Self-assignment returns early; otherwise the member-wise copy also deep-copies the image.
    if (this == &source) return;
    *this = source;
}

void Layer::SetDefaults() {
    PosX = 0;
    PosY = 0;
    Opacity = 1.0;
    Visible = true;
    IsMask = false;
    Name.clear();
    Locked = false;
    Cropped = false;
    BlendMode = "norm";
    Clipped = false;
    MaskDefaultColor = 0;
    MaskDisabled = false;
    MaskDensity = 255;
    MaskFeatherPx = 0;
    Vector.reset();
    Groups.clear();
    OpacityByteOffset.reset();
}

}  // namespace pfg
