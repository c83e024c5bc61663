#include "psd/psd_blocks_ahead.h"

#include <algorithm>

#include "io/error.h"

namespace pfg {

namespace {

// Packed blocks waiting in memory stay within this many bytes however many
// cores there are: a save of a huge PSB on a machine of many cores must not
// need many planes of memory more than one thread's save. One block may
// always wait, whatever its size.
constexpr std::uint64_t kAheadBudgetBytes = 256ull << 20;

// Blocks claimed beyond the one due: two per thread, within the budget at
// the largest block's worst case.
std::size_t Window(const std::vector<PsdChannelBlock>& blocks, bool large, int threads) {
    std::uint64_t largest = 1;
    for (const PsdChannelBlock& block : blocks) largest = std::max(largest, PsdBlockWorstCaseBytes(block, large));
    const std::uint64_t byThreads = 2 * static_cast<std::uint64_t>(std::max(threads, 1));
    return static_cast<std::size_t>(std::min(byThreads, std::max<std::uint64_t>(1, kAheadBudgetBytes / largest)));
}

}  // namespace

PsdBlocksAhead::PsdBlocksAhead(OutputStream& stream, bool large, const std::vector<PsdChannelBlock>& blocks,
                               int threads)
    : stream_(stream),
      large_(large),
      blocks_(blocks),
      window_(Window(blocks, large, threads)),
      slots_(blocks.size()) {
    spare_.reserve(window_);
    helpers_.reserve(static_cast<std::size_t>(std::max(threads - 1, 0)));
    for (int h = 1; h < threads; ++h) {
        try {
            helpers_.push_back(std::async(std::launch::async, [this] { Help(); }));
        } catch (...) {
            // No thread to be had: the ones running and the calling thread share
            // the blocks. (A deferred helper would only run once no block is left.)
            break;
        }
    }
}

PsdBlocksAhead::~PsdBlocksAhead() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
    }
    for (auto& helper : helpers_) helper.wait();
}

bool PsdBlocksAhead::MayClaim() const { return nextClaim_ < blocks_.size() && nextClaim_ < due_ + window_; }

void PsdBlocksAhead::Help() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || nextClaim_ >= blocks_.size() || MayClaim(); });
        if (stopping_ || nextClaim_ >= blocks_.size()) return;
        PackAhead(lock);
    }
}

void PsdBlocksAhead::PackAhead(std::unique_lock<std::mutex>& lock) {
    const std::size_t k = nextClaim_++;
    slots_[k].state = State::Packing;
    std::unique_ptr<MemoryOutputStream> bytes;
    if (!spare_.empty()) {
        bytes = std::move(spare_.back());
        spare_.pop_back();
    }
    lock.unlock();
    // Whatever fails is kept for the block's turn: a claimed block must end
    // packed, or the calling thread would wait for it for ever.
    std::exception_ptr failure;
    try {
        // Named as the file, so that an error raised while packing reads as it would from the file.
        if (!bytes) bytes = std::make_unique<MemoryOutputStream>(stream_.Name());
        const PsdChannelBlock& block = blocks_[k];
        bytes->Clear();
        // Reserved whole so the buffer never moves while it grows; only the
        // pages the packed rows fill are touched.
        bytes->Reserve(static_cast<std::size_t>(PsdBlockWorstCaseBytes(block, large_)));
        PsdRowWriter rows(*bytes, large_, block.rowBytes);
        PsdPackChannelBlock(rows, block);
    } catch (...) {
        failure = std::current_exception();
    }
    lock.lock();
    slots_[k].bytes = std::move(bytes);
    slots_[k].failure = failure;
    slots_[k].state = State::Packed;
    changed_.notify_all();
}

void PsdBlocksAhead::WritePacked(std::unique_lock<std::mutex>& lock, Slot& slot) {
    std::unique_ptr<MemoryOutputStream> bytes = std::move(slot.bytes);
    if (slot.failure) std::rethrow_exception(slot.failure);
    lock.unlock();
    stream_.Write(bytes->Data());
    PsdPatchBlockLength(stream_, blocks_[due_], bytes->Size(), large_);
    lock.lock();
    spare_.push_back(std::move(bytes));
}

void PsdBlocksAhead::WriteNext() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (due_ >= blocks_.size()) throw Error(ErrorKind::Internal, "no channel block left to write");
    Slot& slot = slots_[due_];
    for (;;) {
        if (slot.state == State::Packed) {
            WritePacked(lock, slot);
            break;
        }
        if (nextClaim_ == due_) {
            ++nextClaim_;
            slot.state = State::Packing;
            lock.unlock();
            const PsdChannelBlock& block = blocks_[due_];
            PsdRowWriter rows(stream_, large_, block.rowBytes);
            PsdPatchBlockLength(stream_, block, PsdPackChannelBlock(rows, block), large_);
            lock.lock();
            break;
        }
        if (MayClaim()) {
            PackAhead(lock);
            continue;
        }
        changed_.wait(lock);
    }
    ++due_;
    changed_.notify_all();
}

}  // namespace pfg
