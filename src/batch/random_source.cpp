#include "batch/random_source.h"

#include <chrono>
#include <limits>
#include <string>

#include "io/error.h"

namespace pfg {

RandomSource::RandomSource(std::uint64_t seed) : state_(seed) {}

std::uint64_t RandomSource::ClockSeed() {
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    return static_cast<std::uint64_t>(ticks);
}

std::uint64_t RandomSource::ItemSeed(std::uint64_t seed, std::uint64_t index) {
    // One splitmix64 step over the pair, so neighbouring items start far apart.
    RandomSource mixer(seed ^ (index * 0xD1B54A32D192ED03ull));
    return mixer.Next();
}

// splitmix64 (Steele, Lea, Flood): one 64-bit state, full period, passes
// BigCrush; ample for picking sample photos.
std::uint64_t RandomSource::Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

int RandomSource::Draw(int count) {
    if (count < 1) throw Error(ErrorKind::Internal, "cannot draw from " + std::to_string(count) + " names");
    const auto bound = static_cast<std::uint64_t>(count);
    // Values below the threshold would make some results one step more likely
    // than others; dropping them keeps the draw exactly uniform.
    const std::uint64_t threshold = (std::numeric_limits<std::uint64_t>::max() - bound + 1) % bound;
    for (;;) {
        const std::uint64_t r = Next();
        if (r >= threshold) return static_cast<int>(r % bound);
    }
}

}  // namespace pfg
