/*
 * One 8-bit colour as red, green and blue, compared member by member.
 */
#pragma once

#include <cstdint>

namespace pfg {

struct RgbColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const RgbColor&, const RgbColor&) = default;
};

}  // namespace pfg
