#pragma once

#include <cstdint>

namespace pfg::demo {

// Grain and paper noise for generated pictures: xorshift32, which needs
// speed, not quality; a seed gives the same picture on every machine. Drawing
// choices (colours, places) come from RandomSource instead.
class Noise {
public:
    explicit Noise(std::uint64_t seed) : state_(static_cast<std::uint32_t>(seed | 1u)) {}

    // A whole number from -amplitude to amplitude.
    int Next(int amplitude) {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<int>(state_ % static_cast<std::uint32_t>(2 * amplitude + 1)) - amplitude;
    }

private:
    std::uint32_t state_;
};

}  // namespace pfg::demo
