#pragma once

#include <cstdint>
#include <functional>

namespace pfg {

// The progress record of one read: rows done against rows expected, the last
// whole percentage reported, and the abort flag that a refused header sets.
struct PsdProgress {
    std::function<void(int percent)> callback;
    std::int64_t val = 0;
    std::int64_t tot = 0;
    double lastPercent = 0.0;
    double percent = 0.0;
    bool abort = false;

    void Restart(std::int64_t total) {
        val = 0;
        tot = total;
        lastPercent = 0.0;
    }
};

// Counts one decoded row; reports each whole percentage once, counting the
// rows finished before this one. Without a callback nothing is counted.
void PsdProgressStep(PsdProgress& progress);

}  // namespace pfg
