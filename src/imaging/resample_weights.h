#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace pfg {

// Source column (or row) of each destination one for the nearest-neighbour
// filter: min(size - 1, [i x source / destination]), the ratio a double and
// the rounding to nearest with ties to even.
std::vector<int> NearestSources(int sourceSize, int destinationSize);

struct AxisTap {
    int source;           // already mirrored into the picture
    std::int32_t weight;  // x256
};

// The cubic B-spline taps of one axis, computed once per resample so that the
// pixel loops only multiply and add.
class AxisWeights {
public:
    AxisWeights(int sourceSize, int destinationSize);
    std::size_t Size() const { return starts_.size() - 1; }
    std::span<const AxisTap> Taps(std::size_t i) const {
        return {taps_.data() + starts_[i], starts_[i + 1] - starts_[i]};
    }
    std::int64_t WeightSum(std::size_t i) const { return sums_[i]; }

private:
    std::vector<AxisTap> taps_;
    std::vector<std::size_t> starts_;
    std::vector<std::int64_t> sums_;
};

// The B-spline kernel: |t|^3/2 - t^2 + 2/3 below 1, (2 - |t|)^3/6 below 2, 0 beyond.
double CubicBSplineKernel(double t);

}  // namespace pfg
