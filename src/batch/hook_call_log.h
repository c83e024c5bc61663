#pragma once

#include <functional>
#include <vector>

namespace pfg {

// The calls an item running on a worker thread made on its batch's hooks,
// kept in order and replayed later on the thread that owns the real hooks: a
// window's hooks must never be called from a worker. Each batch's recorder
// (a Hooks of its own) records through one of these.
template <class Hooks>
class HookCallLog {
public:
    void Record(std::function<void(Hooks&)> call) { calls_.push_back(std::move(call)); }

    // Replays the calls in the order they were made, then forgets them.
    void ReplayInto(Hooks& hooks) {
        for (const auto& call : calls_) call(hooks);
        calls_.clear();
        calls_.shrink_to_fit();
    }

private:
    std::vector<std::function<void(Hooks&)>> calls_;
};

}  // namespace pfg
