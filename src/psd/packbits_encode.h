#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace pfg {

// Longest PackBits form of n bytes: one control byte per 128 literals.
constexpr std::size_t PackBitsWorstCase(std::size_t n) { return n + (n + 127) / 128; }

// Encodes one row the way Photoshop's own files do: runs of 4 to 128 equal
// bytes become repeat packets, everything else literal packets of 1 to 128
// bytes; the control byte -128 is never emitted. encoded must hold
// PackBitsWorstCase(source.size()) bytes. Returns the encoded byte count.
std::size_t PsdPackBitsRow(std::span<const std::uint8_t> source, std::span<std::uint8_t> encoded);

}  // namespace pfg
