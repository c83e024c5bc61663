#include "io/core_count.h"

#include <gtest/gtest.h>

#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace pfg {
namespace {

// Confined to one core, as under taskset or a container's cpuset, a command
// must not start a thread per core of the whole machine.
TEST(CoreCount, CountsOnlyTheCoresTheProcessMayRunOn) {
#if defined(__linux__)
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    EXPECT_EQ(CoreCount(), CPU_COUNT(&before));
    int first = 0;
    while (!CPU_ISSET(first, &before)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    // The calling thread's own mask: the other threads of the test program keep theirs.
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const int confined = CoreCount();
    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
    EXPECT_EQ(confined, 1);
#else
    EXPECT_GE(CoreCount(), 1);
#endif
}

}  // namespace
}  // namespace pfg
