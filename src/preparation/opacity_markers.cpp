#include "preparation/opacity_markers.h"

#include <cmath>

namespace pfg {

// nearbyint follows the current rounding mode, which is round-half-to-even
// unless someone changed it; std::round would send halves away from zero.
int OpacityPercent(const Layer& layer) {
    const double percent = std::nearbyint(layer.Opacity * 100.0);
    // A NaN or huge opacity (never from a file, which stores a byte) would
    // overflow the conversion to int; it is no marker either way.
    if (!(std::abs(percent) <= 1e6)) return -1;
    return static_cast<int>(percent);
}

}  // namespace pfg
