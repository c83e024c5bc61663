#pragma once

#include <cstdint>

namespace pfg {

// The pseudo-random generator of the batches: an object the caller seeds, so
// that a seed reproduces a run and parallel items never share state.
class RandomSource {
public:
    explicit RandomSource(std::uint64_t seed);
    static std::uint64_t ClockSeed();
    // The seed of item `index` of a seeded batch: the same pair always gives the
    // same seed, so a run can be repeated item by item and in any order.
    static std::uint64_t ItemSeed(std::uint64_t seed, std::uint64_t index);

    // A whole number uniformly from 0 to count - 1 (count >= 1). Every draw
    // advances the generator, also when count is 1.
    int Draw(int count);

private:
    std::uint64_t Next();
    std::uint64_t state_;
};

}  // namespace pfg
