#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace pfg {

// One part of a batch split across machines: shard K of N takes the items
// whose index i (from 0, in list order) has i mod N = K - 1. Items keep the
// index of the whole list, so their seeds, names and messages are the ones a
// single machine would give them.
struct BatchShard {
    std::size_t index = 1;  // K, from 1
    std::size_t count = 1;  // N
    bool Holds(std::size_t item) const { return item % count == index - 1; }
};

// More threads than this would only multiply the documents held in memory.
constexpr std::uint64_t kMaxBatchJobs = 256;

// The threads a batch uses by default: one per core the process may run on,
// at most kMaxBatchJobs.
int DefaultBatchJobs();

// A request to end a batch early. Set from anywhere, including a signal
// handler (hence lock-free) or a window's event loop; batches read it only
// between items, so the item in hand always finishes.
using StopFlag = std::atomic<bool>;
static_assert(StopFlag::is_always_lock_free, "a signal handler must be able to set the stop flag");

// Runs work(item, worker) for every item in [0, count) that the shard holds,
// on `jobs` threads; worker is 0 .. jobs - 1, so each thread can keep its own
// document. deliver(item) runs on the calling thread, in item order, as soon
// as that item and every one before it have finished: a batch buffers each
// item's messages and shows them there, so the output reads as a sequential
// run. Once `stop` is set, or work or deliver raises, no further item is
// started; every item that was started finishes and is delivered in order,
// then the first error is raised again. jobs <= 1 runs everything on the
// calling thread.
void RunBatchItems(std::size_t count, const BatchShard& shard, int jobs,
                   const std::function<void(std::size_t item, int worker)>& work,
                   const std::function<void(std::size_t item)>& deliver, const StopFlag* stop = nullptr);

}  // namespace pfg
