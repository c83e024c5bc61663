/*
 * Converts between Windows-1252 bytes and UTF-8. Decoding maps each byte to one code point,
 * through kHighTable for 0x80..0x9F and unchanged elsewhere. Encoding walks the UTF-8 text one
 * code point at a time, inverts that mapping and writes one byte per character.
 */
#include "io/windows1252.h"

#include <array>
#include <optional>

#include "io/unicode_text.h"

namespace pfg {
namespace {

// Code points of bytes 0x80..0x9F; every other byte equals its code point.
constexpr std::array<char32_t, 32> kHighTable = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t ByteToCodePoint(std::uint8_t b) {
    if (b >= 0x80 && b <= 0x9F) return kHighTable[b - 0x80];
    return b;
}

std::optional<std::uint8_t> CodePointToByte(char32_t cp) {
    // Code points below 0x80 and in 0xA0..0xFF are their own bytes. Those in 0x80..0x9F fall
    // through to the table search, so U+0081, held at index 1, comes back as byte 0x81.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<std::uint8_t>(cp);
    for (std::size_t i = 0; i < kHighTable.size(); ++i) {
        if (kHighTable[i] == cp) return static_cast<std::uint8_t>(0x80 + i);
    }
    return std::nullopt;
}

}  // namespace

std::string DecodeWindows1252(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::uint8_t b : bytes) AppendUtf8(out, ByteToCodePoint(b));
    return out;
}

std::string DecodeWindows1252(std::string_view bytes) {
    return DecodeWindows1252(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::string EncodeWindows1252(std::string_view utf8, std::size_t maxBytes) {
    std::string out;
    std::size_t pos = 0;
    // The limit is checked before each character and each pass adds exactly one byte, so the
    // output never exceeds maxBytes; with maxBytes 0 the loop never runs.
    while (pos < utf8.size() && out.size() < maxBytes) {
        const auto cp = NextUtf8CodePoint(utf8, pos);
        // An empty result from NextUtf8CodePoint and a code point with no byte in the table both
        // end up as '?'.
        const auto b = cp ? CodePointToByte(*cp) : std::nullopt;
        out.push_back(b ? static_cast<char>(*b) : '?');
    }
    return out;
}

}  // namespace pfg
