#include "preparation/opacity_markers.h"

#include <cmath>

namespace pfg {

// nearbyint follows the current rounding mode, which is round-half-to-even
// unless someone changed it; std::round would send halves away from zero.
int OpacityPercent(const Layer& layer) { return static_cast<int>(std::nearbyint(layer.Opacity * 100.0)); }

}  // namespace pfg
