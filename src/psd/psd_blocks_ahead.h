#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

#include "io/output_stream.h"
#include "psd/psd_channel_block.h"

namespace pfg {

// Writes channel blocks to a stream in their order while helper threads pack
// the blocks after them into memory. The calling thread packs too: the block
// due next straight into the stream, or else one ahead into memory. At most
// twice threads blocks wait in memory at once, fewer when their PackBits worst
// cases would pass 256 MiB, in buffers reused from block to block. Every
// error, a helper's included, is raised by WriteNext on the calling thread
// when its block is due, so a save fails as one thread's would.
class PsdBlocksAhead {
public:
    // blocks must outlive this object; threads counts the calling thread.
    PsdBlocksAhead(OutputStream& stream, bool large, const std::vector<PsdChannelBlock>& blocks, int threads);
    // Stops the helpers and waits for them: none outlives the save.
    ~PsdBlocksAhead();
    PsdBlocksAhead(const PsdBlocksAhead&) = delete;
    PsdBlocksAhead& operator=(const PsdBlocksAhead&) = delete;

    // Writes the next block and patches its length into its slot.
    void WriteNext();

private:
    enum class State { Waiting, Packing, Packed };
    struct Slot {
        State state = State::Waiting;
        std::unique_ptr<MemoryOutputStream> bytes;  // null when packed straight into the stream
        std::exception_ptr failure;
    };

    void Help();
    bool MayClaim() const;
    // Claims the next block and packs it into memory; called and returns with lock held.
    void PackAhead(std::unique_lock<std::mutex>& lock);
    void WritePacked(std::unique_lock<std::mutex>& lock, Slot& slot);

    OutputStream& stream_;
    bool large_;
    const std::vector<PsdChannelBlock>& blocks_;
    std::size_t window_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Slot> slots_;
    std::vector<std::unique_ptr<MemoryOutputStream>> spare_;  // written buffers, kept for their touched pages
    std::size_t due_ = 0;        // next block to write
    std::size_t nextClaim_ = 0;  // next block nobody packs yet
    bool stopping_ = false;
    std::vector<std::future<void>> helpers_;  // declared last: waited for before the rest goes
};

}  // namespace pfg
