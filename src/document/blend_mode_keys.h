#pragma once

#include <string_view>

namespace pfg {

// The four-character blend keys drawing composes by their own formula: normal
// and the separable modes (multiply, screen, overlay, darken, lighten, colour
// dodge, colour burn, linear burn, linear dodge, hard light, soft light,
// difference, exclusion), and a folder's pass-through. Any other key draws as
// normal, which `inspect` reports.
bool IsKnownBlendMode(std::string_view key);

}  // namespace pfg
