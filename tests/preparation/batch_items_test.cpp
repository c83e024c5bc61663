/*
 * Tests the batch item runner: ParseBatchShard reads "k/n" text into a one-based shard,
 * BatchShard::Holds tells which zero-based item indexes a shard owns, and RunBatchItems runs the
 * held items on a set of workers. Delivery then follows list order, whatever order the work
 * finishes in. The cases check that shards split the list cleanly, and that an exception from a
 * worker or from delivery ends the batch the way a sequential loop would.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "preparation/batch_items.h"

namespace pfg {
namespace {

TEST(BatchShard, ParsesKOfNAndRefusesTheRest) {
    struct Case {
        const char* text;
        bool valid;
        std::size_t k, n;
    };
    // Valid text needs 1 <= k <= n with nothing around it; a zero, a k above n, a missing part, a
    // sign or a trailing character each give no value.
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
    std::vector<int> owners(23, 0);
    for (std::size_t k = 1; k <= 4; ++k) {
        // With 23 items and four shards, each index must be held by exactly one shard; 23 is not a
        // multiple of 4, so the uneven tail is covered too.
        for (std::size_t i = 0; i < owners.size(); ++i) owners[i] += BatchShard{k, 4}.Holds(i) ? 1 : 0;
    }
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
                // (item * 7) % 5 gives delays of 0, 2, 4, 1 and 3 ms for items 0 to 4, so later
                // items often finish before earlier ones.
                std::this_thread::sleep_for(std::chrono::milliseconds((item * 7) % 5));
                std::lock_guard lock(mutex);
                workers.push_back(worker);
            },
            [&](std::size_t item) { delivered.push_back(item); });
        EXPECT_EQ(delivered, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
        // Worker ids must stay in 0 to jobs - 1.
        for (int w : workers) EXPECT_TRUE(w >= 0 && w < std::max(jobs, 1));
    }
}

TEST(RunBatchItems, RunsOnlyTheShardsItemsWithTheirOwnIndexes) {
    std::vector<std::size_t> delivered;
    RunBatchItems(10, BatchShard{2, 3}, 2, [](std::size_t, int) {}, [&](std::size_t i) { delivered.push_back(i); });
    // Shard 2 of 3 over 10 items holds indexes 1, 4 and 7, and delivery reports those list
    // indexes, not positions within the shard.
    EXPECT_EQ(delivered, (std::vector<std::size_t>{1, 4, 7}));
}

// An error ends the batch as a sequential run would: what came before and
// the failing item are delivered, nothing after, and the error comes back.
TEST(RunBatchItems, AnErrorDeliversUpToTheFailingItemAndIsRaised) {
    for (int jobs : {1, 2, 4}) {
        SCOPED_TRACE(jobs);
        std::vector<std::size_t> delivered;
        EXPECT_THROW(RunBatchItems(
                         20, BatchShard{}, jobs,
                         [](std::size_t item, int) {
                             if (item == 5) throw std::runtime_error("item 5");
                         },
                         [&](std::size_t i) { delivered.push_back(i); }),
                     std::runtime_error);
        EXPECT_EQ(delivered, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
    }
}

TEST(RunBatchItems, AnErrorWhileDeliveringStopsTheWorkers) {
    std::size_t started = 0;
    std::mutex mutex;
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
    // With 1000 one-millisecond items on two workers, a throw while item 1 is delivered must stop
    // the workers well before every item has started.
    EXPECT_LT(started, 1000u);
}

}  // namespace
}  // namespace pfg
