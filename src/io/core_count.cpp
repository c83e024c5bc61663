#include "io/core_count.h"

#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace pfg {

int CoreCount() {
#if defined(__linux__)
    // A process confined to some cores (taskset, a container's cpuset) counts
    // only those: threads beyond them would only take turns.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        const int count = CPU_COUNT(&allowed);
        if (count > 0) return count;
    }
#endif
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(cores);
}

}  // namespace pfg
