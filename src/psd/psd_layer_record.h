#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pfg {

struct PsdChannelEntry {
    std::int16_t id = 0;        // 0.. colour, -1 transparency, -2 user mask, -3 real user mask
    std::uint64_t length = 0;   // bytes of the channel's data, its compression code included
};

// One layer record as stored, kept until the channel data of every record is read.
struct PsdLayerRecord {
    std::int32_t top = 0, left = 0, bottom = 0, right = 0;
    std::vector<PsdChannelEntry> channels;
    std::uint8_t opacity = 255;
    std::uint8_t clipping = 0;
    std::uint8_t flags = 0;
    std::int32_t maskTop = 0, maskLeft = 0, maskBottom = 0, maskRight = 0;
    std::string name;  // the stored 8-bit bytes

    // Sizes are computed in 64 bits: the corners are any signed 32-bit values.
    std::int64_t Width() const { return std::int64_t{right} - left; }
    std::int64_t Height() const { return std::int64_t{bottom} - top; }
    std::int64_t MaskWidth() const { return std::int64_t{maskRight} - maskLeft; }
    std::int64_t MaskHeight() const { return std::int64_t{maskBottom} - maskTop; }
};

}  // namespace pfg
