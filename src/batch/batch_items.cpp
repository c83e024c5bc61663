#include "batch/batch_items.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "io/core_count.h"

namespace pfg {

namespace {

// The items of the shard and what became of each; guarded by mutex.
struct ItemBoard {
    ItemBoard(std::vector<std::size_t> items, const StopFlag* stopFlag)
        : items(std::move(items)), finished(this->items.size(), false), errors(this->items.size()),
          stopFlag(stopFlag) {}

    bool Stopping() const { return stop || (stopFlag && stopFlag->load()); }

    std::vector<std::size_t> items;
    std::vector<bool> finished;
    std::vector<std::exception_ptr> errors;
    std::size_t next = 0;  // first item not yet handed out
    bool stop = false;
    const StopFlag* stopFlag;
    std::mutex mutex;
    std::condition_variable changed;
};

void Worker(ItemBoard& board, int worker, const std::function<void(std::size_t, int)>& work) {
    for (;;) {
        std::size_t slot = 0;
        {
            std::lock_guard lock(board.mutex);
            if (board.Stopping() || board.next >= board.items.size()) return;
            slot = board.next++;
        }
        std::exception_ptr error;
        try {
            work(board.items[slot], worker);
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard lock(board.mutex);
        board.finished[slot] = true;
        board.errors[slot] = error;
        if (error) board.stop = true;
        board.changed.notify_all();
    }
}

// Delivers every started item in order; returns the first error, or nothing.
// A stop flag set by a signal handler cannot notify the condition, so the
// wait looks at it again every few milliseconds.
std::exception_ptr DeliverInOrder(ItemBoard& board, const std::function<void(std::size_t)>& deliver) {
    std::exception_ptr first;
    bool deliveryFailed = false;
    for (std::size_t slot = 0; slot < board.items.size(); ++slot) {
        std::exception_ptr error;
        {
            std::unique_lock lock(board.mutex);
            while (!board.finished[slot] && !(board.Stopping() && slot >= board.next)) {
                board.changed.wait_for(lock, std::chrono::milliseconds(20));
            }
            if (!board.finished[slot]) break;  // never handed out: nothing after it was either
            error = board.errors[slot];
        }
        // After a failed delivery (the window is gone) nothing more is shown;
        // after a failed item, the items started before the stop still are.
        if (!deliveryFailed) {
            try {
                deliver(board.items[slot]);
            } catch (...) {
                deliveryFailed = true;
                if (!first) first = std::current_exception();
            }
        }
        if (error && !first) first = error;
        if (first) {
            std::lock_guard lock(board.mutex);
            board.stop = true;
        }
    }
    return first;
}

}  // namespace

int DefaultBatchJobs() {
    return static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(CoreCount()), kMaxBatchJobs));
}

void RunBatchItems(std::size_t count, const BatchShard& shard, int jobs,
                   const std::function<void(std::size_t, int)>& work,
                   const std::function<void(std::size_t)>& deliver, const StopFlag* stop) {
    std::vector<std::size_t> items;
    for (std::size_t i = 0; i < count; ++i) {
        if (shard.Holds(i)) items.push_back(i);
    }
    if (jobs <= 1 || items.size() <= 1) {
        for (std::size_t item : items) {
            if (stop && stop->load()) return;
            std::exception_ptr error;
            try {
                work(item, 0);
            } catch (...) {
                error = std::current_exception();
            }
            deliver(item);
            if (error) std::rethrow_exception(error);
        }
        return;
    }
    ItemBoard board(std::move(items), stop);
    const int threads = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(jobs), board.items.size()));
    std::vector<std::thread> workers;
    std::exception_ptr error;
    try {
        for (int w = 0; w < threads; ++w) workers.emplace_back(Worker, std::ref(board), w, std::cref(work));
        error = DeliverInOrder(board, deliver);
    } catch (...) {
        error = std::current_exception();
    }
    {
        std::lock_guard lock(board.mutex);
        board.stop = true;
    }
    for (std::thread& t : workers) t.join();
    if (error) std::rethrow_exception(error);
}

}  // namespace pfg
