#include "imaging/resample_weights.h"

#include <algorithm>
#include <cmath>

namespace pfg {
namespace {

// std::nearbyint follows the rounding mode, which is to-nearest-even unless
// someone changed it; rounding here must not depend on that.
double RoundHalfEven(double v) {
    const double floor = std::floor(v);
    const double diff = v - floor;
    if (diff < 0.5) return floor;
    if (diff > 0.5) return floor + 1.0;
    return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

// Mirrors a tap position into 0..size-1: -j before the start, 2*size-1-j past
// the end, and held within the picture where even that falls outside (tiny sizes).
int Mirror(std::int64_t j, int size) {
    if (j < 0) j = -j;
    if (j > size - 1) j = 2 * static_cast<std::int64_t>(size) - 1 - j;
    return static_cast<int>(std::clamp<std::int64_t>(j, 0, size - 1));
}

}  // namespace

double CubicBSplineKernel(double t) {
    const double a = std::fabs(t);
    if (a < 1.0) return a * a * a / 2.0 - a * a + 2.0 / 3.0;
    if (a < 2.0) return (2.0 - a) * (2.0 - a) * (2.0 - a) / 6.0;
    return 0.0;
}

std::vector<int> NearestSources(int sourceSize, int destinationSize) {
    const double ratio = static_cast<double>(sourceSize) / static_cast<double>(destinationSize);
    std::vector<int> sources(static_cast<std::size_t>(destinationSize));
    for (int i = 0; i < destinationSize; ++i) {
        const double pos = RoundHalfEven(i * ratio);
        sources[static_cast<std::size_t>(i)] = static_cast<int>(std::min<double>(sourceSize - 1, pos));
    }
    return sources;
}

AxisWeights::AxisWeights(int sourceSize, int destinationSize) {
    const bool unit = sourceSize == 1 || destinationSize == 1;
    const double scale = unit ? static_cast<double>(destinationSize) / sourceSize
                              : static_cast<double>(destinationSize - 1) / (sourceSize - 1);
    const bool reducing = scale < 1.0;
    const double support = reducing ? 2.0 / scale : 2.0;
    starts_.reserve(static_cast<std::size_t>(destinationSize) + 1);
    sums_.reserve(static_cast<std::size_t>(destinationSize));
    starts_.push_back(0);
    for (int i = 0; i < destinationSize; ++i) {
        const double centre = i / scale;
        const auto first = static_cast<std::int64_t>(std::floor(centre - support));
        const auto last = static_cast<std::int64_t>(std::ceil(centre + support));
        const std::size_t begin = taps_.size();
        std::int64_t sum = 0;
        for (std::int64_t j = first; j <= last; ++j) {
            const double k =
                reducing ? scale * CubicBSplineKernel((centre - j) * scale) : CubicBSplineKernel(centre - j);
            const auto weight = static_cast<std::int32_t>(RoundHalfEven(256.0 * k));
            if (weight == 0) continue;
            taps_.push_back({Mirror(j, sourceSize), weight});
            sum += weight;
        }
        if (sum == 0) {
            // A reduction by more than about 380 rounds every weight to 0, and the
            // sum would turn every pixel black. The samples under the kernel then
            // count equally instead.
            taps_.resize(begin);
            for (std::int64_t j = first; j <= last; ++j) {
                if (CubicBSplineKernel((centre - j) * scale) <= 0.0) continue;
                taps_.push_back({Mirror(j, sourceSize), 1});
                ++sum;
            }
        }
        sums_.push_back(sum);
        starts_.push_back(taps_.size());
    }
}

}  // namespace pfg
