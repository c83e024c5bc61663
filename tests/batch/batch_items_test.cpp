/*
 * Exercises the batch runner. ParseBatchShard turns k/n text into a shard, and Holds decides which
 * item indexes a shard owns. RunBatchItems runs one callback per item on up to jobs worker
 * threads, while a second callback receives each finished item in list order. The tests vary
 * finishing times, throw from either callback and raise a StopFlag, then check which items were
 * delivered and in what order. Workers write shared vectors under a mutex; the delivery callback
 * writes without one, relying on being called from one thread at a time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "batch/batch_items.h"
#include "batch/batch_options.h"

namespace pfg {
namespace {

TEST(BatchShard, ParsesKOfNAndRefusesTheRest) {
    struct Case {
        const char* text;
        bool valid;
        std::size_t k, n;
    };
    // Valid text is two unsigned numbers around one slash with 1 <= k <= n; zero, k above n, a
    // missing part, trailing text, a sign and the empty string are all refused.
    const Case cases[] = {{"1/1", true, 1, 1}, {"3/4", true, 3, 4},  {"4/4", true, 4, 4}, {"0/4", false, 0, 0},
                          {"5/4", false, 0, 0}, {"1/0", false, 0, 0}, {"1", false, 0, 0},  {"/2", false, 0, 0},
                          {"1/2x", false, 0, 0}, {"-1/2", false, 0, 0}, {"", false, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto shard = ParseBatchShard(c.text);
        ASSERT_EQ(shard.has_value(), c.valid);
        if (!c.valid) continue;
        EXPECT_EQ(shard->index, c.k);
        EXPECT_EQ(shard->count, c.n);
    }
}

TEST(BatchShard, ShardsSplitTheItemsWithoutOverlap) {
    // 23 is not a multiple of 4, so uneven shards are covered; each slot counts how many of the
    // four shards hold that item.
    std::vector<int> owners(23, 0);
    for (std::size_t k = 1; k <= 4; ++k) {
        for (std::size_t i = 0; i < owners.size(); ++i) owners[i] += BatchShard{k, 4}.Holds(i) ? 1 : 0;
    }
    // Exactly one owner per item means the shards neither overlap nor leave gaps.
    for (int owner : owners) EXPECT_EQ(owner, 1);
}

// Items finish in a scrambled order; delivery must still follow the list.
TEST(RunBatchItems, DeliversInItemOrderWhateverOrderItemsFinishIn) {
    for (int jobs : {1, 2, 3, 8}) {
        SCOPED_TRACE(jobs);
        std::vector<std::size_t> delivered;
        std::mutex mutex;
        std::vector<int> workers;
        RunBatchItems(
            12, BatchShard{}, jobs,
            [&](std::size_t item, int worker) {
                // Sleeping (item * 7) % 5 ms makes items finish out of order: item 1 waits 2 ms,
                // item 2 waits 4 ms, item 3 only 1 ms.
                std::this_thread::sleep_for(std::chrono::milliseconds((item * 7) % 5));
                std::lock_guard lock(mutex);
                workers.push_back(worker);
            },
            [&](std::size_t item) { delivered.push_back(item); });
        EXPECT_EQ(delivered, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
        for (int w : workers) EXPECT_TRUE(w >= 0 && w < std::max(jobs, 1));
    }
}

TEST(RunBatchItems, RunsOnlyTheShardsItemsWithTheirOwnIndexes) {
    std::vector<std::size_t> delivered;
    // Shard 2 of 3 over items 0 to 9 should hold 1, 4 and 7, delivered as indexes into the whole
    // list rather than 0, 1, 2.
    RunBatchItems(10, BatchShard{2, 3}, 2, [](std::size_t, int) {}, [&](std::size_t i) { delivered.push_back(i); });
    EXPECT_EQ(delivered, (std::vector<std::size_t>{1, 4, 7}));
}

// An error ends the batch: no item starts after it, every item that did
// start (the ones before it, itself, and those other threads had already
// begun) is delivered in order, and the error comes back.
TEST(RunBatchItems, AnErrorStartsNoFurtherItemAndDeliversEveryStartedOne) {
    for (int jobs : {1, 2, 4}) {
        SCOPED_TRACE(jobs);
        std::vector<std::size_t> delivered;
        std::vector<std::size_t> started;
        std::mutex mutex;
        EXPECT_THROW(RunBatchItems(
                         20, BatchShard{}, jobs,
                         [&](std::size_t item, int) {
                             {
                                 std::lock_guard lock(mutex);
                                 started.push_back(item);
                             }
                             if (item == 5) throw std::runtime_error("item 5");
                             std::this_thread::sleep_for(std::chrono::milliseconds(2));
                         },
                         [&](std::size_t i) { delivered.push_back(i); }),
                     std::runtime_error);
        // Workers append in any order, so started is sorted before it is compared with the ordered
        // delivery.
        std::sort(started.begin(), started.end());
        EXPECT_EQ(delivered, started);
        ASSERT_GE(delivered.size(), 6u);
        // Every item before the failing one is expected to run and be delivered, the failing item
        // included.
        EXPECT_EQ(std::vector<std::size_t>(delivered.begin(), delivered.begin() + 6),
                  (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
        // Each other thread can have begun at most one item while item 5 failed.
        EXPECT_LE(delivered.size(), 6u + static_cast<std::size_t>(jobs - 1));
    }
}

// A stop request (a signal handler, a Stop button) is seen between items:
// items in hand finish and are delivered, none starts after it.
TEST(RunBatchItems, StopFlagEndsTheRunAfterTheItemsInHand) {
    for (int jobs : {1, 2, 4}) {
        SCOPED_TRACE(jobs);
        // The item callback raises the flag at item 3, as a Stop button would from outside.
        StopFlag stop{false};
        std::vector<std::size_t> delivered;
        std::atomic<std::size_t> started{0};
        RunBatchItems(
            50, BatchShard{}, jobs,
            [&](std::size_t item, int) {
                ++started;
                if (item == 3) stop = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            },
            [&](std::size_t i) { delivered.push_back(i); }, &stop);
        // Every started item is delivered, and the delivered ones run 0, 1, 2 and on with no gap.
        EXPECT_EQ(delivered.size(), started.load());
        for (std::size_t k = 0; k < delivered.size(); ++k) EXPECT_EQ(delivered[k], k);
        EXPECT_GE(delivered.size(), 4u);
        // Items 0 to 3 always run; each extra thread may have begun one more item before it saw
        // the flag.
        EXPECT_LE(delivered.size(), 4u + static_cast<std::size_t>(jobs - 1));
    }
}

TEST(RunBatchItems, AnErrorWhileDeliveringStopsTheWorkers) {
    std::size_t started = 0;
    std::mutex mutex;
    // Throwing while item 1 is delivered must end the run early: with 1000 items of 1 ms on 2
    // workers, fewer than 1000 starts show the workers were stopped.
    EXPECT_THROW(RunBatchItems(
                     1000, BatchShard{}, 2,
                     [&](std::size_t, int) {
                         std::this_thread::sleep_for(std::chrono::milliseconds(1));
                         std::lock_guard lock(mutex);
                         ++started;
                     },
                     [](std::size_t item) {
                         if (item == 1) throw std::runtime_error("window closed");
                     }),
                 std::runtime_error);
    EXPECT_LT(started, 1000u);
}

}  // namespace
}  // namespace pfg
