#pragma once

#include <cstdint>
#include <span>

namespace pfg {

// Unpacks PackBits data into out: a header byte h below 128 copies the next
// h + 1 bytes, one above 128 repeats the next byte 257 - h times, 128 is a
// no-op. Output beyond out is dropped; a run cut short by the end of the input
// stops there. Returns the bytes written.
std::size_t UnpackBits(std::span<const std::uint8_t> packed, std::span<std::uint8_t> out);

}  // namespace pfg
