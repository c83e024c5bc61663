/*
 * Marks each photo frame, the layer directly below a mask, with one of two opacities chosen by its
 * shape, and counts how many frames got each.
 */
#include "preparation/tag_placeholders.h"

#include "preparation/opacity_markers.h"

namespace pfg {

namespace {
constexpr double kLandscapeOpacity = 0.99;
constexpr double kPortraitOpacity = 0.98;
}  // namespace

PlaceholderCounts TagPlaceholders(LayeredDocument& document) {
    PlaceholderCounts counts;
    // Starts at 1 because layer 0 has nothing below it to be a frame.
    for (int i = 1; i < document.LayersCount(); ++i) {
        if (!document.Layers(i).IsMask) continue;
        // The frame's own size decides; the mask's rectangle plays no part.
        Layer& frame = document.Layers(i - 1);
        if (OpacityPercent(frame) == ExemptMarker) continue;
        // A square frame counts as landscape.
        if (frame.Width() >= frame.Height()) {
            frame.Opacity = kLandscapeOpacity;
            ++counts.LandscapeCount;
        } else {
            frame.Opacity = kPortraitOpacity;
            ++counts.PortraitCount;
        }
    }
    return counts;
}

}  // namespace pfg
