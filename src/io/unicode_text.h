#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pfg {

// UTF-8 inside the program, UTF-16 (big-endian) in the files' Unicode names.

// Reads one UTF-8 sequence at pos and advances past it. Returns nullopt for a
// malformed sequence (bad lead, missing continuation, overlong, surrogate,
// beyond U+10FFFF); pos then moves one byte on so decoding resynchronises.
std::optional<char32_t> NextUtf8CodePoint(std::string_view text, std::size_t& pos);

void AppendUtf8(std::string& out, char32_t codePoint);

// Big-endian UTF-16 code units to UTF-8. A lone surrogate becomes U+FFFD, so
// a damaged name still shows what it can.
std::string DecodeUtf16(std::span<const std::uint16_t> units);

// UTF-8 to UTF-16 code units; malformed UTF-8 becomes U+FFFD.
std::vector<std::uint16_t> EncodeUtf16(std::string_view utf8);

}  // namespace pfg
