#pragma once

#include <algorithm>
#include <atomic>

namespace pfg {

// The cores shared among the pages a batch has in hand. A page asks for its
// share as each of its steps starts: while every job holds a page each keeps
// to its part, and the last pages of a batch take the cores the others have
// left. No core is asked for two, and none stands idle while a page is left.
class CoreShare {
public:
    explicit CoreShare(int cores) : cores_(std::max(1, cores)) {}

    // Counts a page as in hand for as long as it lives.
    class Hold {
    public:
        explicit Hold(CoreShare& share) : share_(share) { ++share_.inHand_; }
        ~Hold() { --share_.inHand_; }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        CoreShare& share_;
    };

    // The threads a page in hand may use now, at least 1.
    int Threads() const { return std::max(1, cores_ / std::max(1, inHand_.load())); }

private:
    int cores_;
    std::atomic<int> inHand_{0};
};

}  // namespace pfg
