#pragma once

#include <string_view>

namespace pfg {

// The separable blend modes a layer or folder can use. Keys are the stored
// four-character ones; a key we do not draw (dissolve, the hue modes, ...)
// draws as Normal.
enum class BlendMode {
    Normal,
    Multiply,
    Screen,
    Overlay,
    Darken,
    Lighten,
    ColorDodge,
    ColorBurn,
    LinearBurn,
    LinearDodge,
    HardLight,
    SoftLight,
    Difference,
    Exclusion,
};

BlendMode BlendModeFromKey(std::string_view key);

// B(backdrop, source) for one channel, both in 0..1, by the editor's formulas.
float BlendChannel(BlendMode mode, float backdrop, float source);

}  // namespace pfg
