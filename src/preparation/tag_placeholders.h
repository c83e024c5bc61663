#pragma once

#include "document/layered_document.h"

namespace pfg {

struct PlaceholderCounts {
    int LandscapeCount = 0;
    int PortraitCount = 0;
    friend bool operator==(const PlaceholderCounts&, const PlaceholderCounts&) = default;
};

// Marks every photo frame (the layer directly below a mask) with 0.99
// (landscape, width >= height) or 0.98 (portrait) and counts them; a frame at
// 97 percent is left alone and not counted.
PlaceholderCounts TagPlaceholders(LayeredDocument& document);

}  // namespace pfg
