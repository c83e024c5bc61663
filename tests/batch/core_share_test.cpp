#include "batch/core_share.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace pfg {
namespace {

// Pages come and go as a batch runs: the share follows the pages in hand, a
// lone page (the only one, or the last of a batch) takes every core, and a
// page never gets less than one thread however many share the cores.
TEST(CoreShare, FollowsThePagesInHand) {
    struct Case {
        int cores;
        int pages;
        int threads;
    };
    const Case cases[] = {{2, 0, 2}, {2, 1, 2}, {2, 2, 1}, {2, 3, 1}, {8, 2, 4}, {8, 3, 2}, {1, 1, 1}, {0, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cores) + " cores, " + std::to_string(c.pages) + " pages");
        CoreShare share(c.cores);
        std::vector<std::unique_ptr<CoreShare::Hold>> holds;
        for (int p = 0; p < c.pages; ++p) holds.push_back(std::make_unique<CoreShare::Hold>(share));
        EXPECT_EQ(share.Threads(), c.threads);
        holds.clear();
        EXPECT_EQ(share.Threads(), c.cores < 1 ? 1 : c.cores) << "every page gone: the next takes them all";
    }
}

}  // namespace
}  // namespace pfg
