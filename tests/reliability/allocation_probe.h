#pragma once

#include <cstddef>

namespace pfg::test {

// Records the largest single request made through operator new while it is
// alive (this test program replaces the global operator new to see them).
// Pixel buffers are std::vectors, so a size taken from a damaged file before
// its check shows up here even when the allocation happens to succeed.
class AllocationProbe {
public:
    AllocationProbe();
    ~AllocationProbe();
    AllocationProbe(const AllocationProbe&) = delete;
    AllocationProbe& operator=(const AllocationProbe&) = delete;
    std::size_t LargestBytes() const;
};

}  // namespace pfg::test
