#include "io/core_count.h"

#include <thread>

namespace pfg {

int CoreCount() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(cores);
}

}  // namespace pfg
