#include "allocation_probe.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> gRecording{false};
std::atomic<std::size_t> gLargest{0};

void Record(std::size_t bytes) {
    if (!gRecording.load(std::memory_order_relaxed)) return;
    std::size_t seen = gLargest.load(std::memory_order_relaxed);
    while (bytes > seen && !gLargest.compare_exchange_weak(seen, bytes)) {
    }
}

void* Allocate(std::size_t bytes) {
    Record(bytes);
    if (void* p = std::malloc(bytes == 0 ? 1 : bytes)) return p;
    throw std::bad_alloc();
}

}  // namespace

// The plain forms only: the array forms and the sized deletes of the standard
// library forward to these, and the aligned forms are not used for pixels.
void* operator new(std::size_t bytes) { return Allocate(bytes); }
void* operator new[](std::size_t bytes) { return Allocate(bytes); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace pfg::test {

AllocationProbe::AllocationProbe() {
    gLargest = 0;
    gRecording = true;
}

AllocationProbe::~AllocationProbe() { gRecording = false; }

std::size_t AllocationProbe::LargestBytes() const { return gLargest.load(); }

}  // namespace pfg::test
