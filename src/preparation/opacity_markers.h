#pragma once

#include "document/layer.h"

namespace pfg {

// Orientation codes kept in a frame's Opacity, as whole percentages.
constexpr int LandscapeMarker = 99;
constexpr int PortraitMarker = 98;
constexpr int ExemptMarker = 97;

// Opacity x 100 rounded to the nearest integer, halves to even.
int OpacityPercent(const Layer& layer);

}  // namespace pfg
