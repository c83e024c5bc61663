/*
 * Turns stored four-character blend keys into BlendMode values and computes one channel of each
 * separable mode on values in 0..1. The key lookup is a linear scan of a fixed table. Screen and
 * HardLight are shared helpers, and Overlay reuses HardLight with its arguments swapped.
 */
#include "imaging/blend_mode.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace pfg {
namespace {

// Keys padded with a trailing space still count as four characters, so a lookup matches only when
// all four agree.
constexpr std::array<std::pair<std::string_view, BlendMode>, 14> kKeys{{
    {"norm", BlendMode::Normal},
    {"mul ", BlendMode::Multiply},
    {"scrn", BlendMode::Screen},
    {"over", BlendMode::Overlay},
    {"dark", BlendMode::Darken},
    {"lite", BlendMode::Lighten},
    {"div ", BlendMode::ColorDodge},
    {"idiv", BlendMode::ColorBurn},
    {"lbrn", BlendMode::LinearBurn},
    {"lddg", BlendMode::LinearDodge},
    {"hLit", BlendMode::HardLight},
    {"sLit", BlendMode::SoftLight},
    {"diff", BlendMode::Difference},
    {"smud", BlendMode::Exclusion},
}};

float Screen(float b, float s) { return b + s - b * s; }

float HardLight(float b, float s) { return s <= 0.5f ? b * 2 * s : Screen(b, 2 * s - 1); }

}  // namespace

// Any key that is not in the table yields Normal.
BlendMode BlendModeFromKey(std::string_view key) {
    for (const auto& [k, mode] : kKeys) {
        if (k == key) return mode;
    }
    return BlendMode::Normal;
}

float BlendChannel(BlendMode mode, float b, float s) {
    switch (mode) {
        case BlendMode::Normal: return s;
        case BlendMode::Multiply: return b * s;
        case BlendMode::Screen: return Screen(b, s);
        // With the arguments swapped, the backdrop picks the branch. For example, b = 0.25 and s =
        // 0.6 take the multiply side: 2 x 0.6 x 0.25 = 0.3.
        case BlendMode::Overlay: return HardLight(s, b);
        case BlendMode::Darken: return std::min(b, s);
        case BlendMode::Lighten: return std::max(b, s);
        // A black backdrop stays black and a full source gives white. Otherwise b = 0.3 and s =
        // 0.5 give 0.3 / 0.5 = 0.6.
        case BlendMode::ColorDodge:
            if (b <= 0) return 0;
            return s >= 1 ? 1 : std::min(1.0f, b / (1 - s));
        // This is the mirror of dodge: a white backdrop stays white and a zero source gives black.
        case BlendMode::ColorBurn:
            if (b >= 1) return 1;
            return s <= 0 ? 0 : 1 - std::min(1.0f, (1 - b) / s);
        case BlendMode::LinearBurn: return std::max(0.0f, b + s - 1);
        case BlendMode::LinearDodge: return std::min(1.0f, b + s);
        case BlendMode::HardLight: return HardLight(b, s);
        case BlendMode::SoftLight:
            // The editor's soft light (not the W3C variant): a square root above the middle.
            return s <= 0.5f ? 2 * b * s + b * b * (1 - 2 * s) : 2 * b * (1 - s) + std::sqrt(b) * (2 * s - 1);
        case BlendMode::Difference: return std::abs(b - s);
        case BlendMode::Exclusion: return b + s - 2 * b * s;
    }
    // This line is reached only for a value outside the enum, and it falls back to the source.
    return s;
}

}  // namespace pfg
