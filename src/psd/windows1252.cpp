/*
 * Converts between Windows-1252 bytes and UTF-8 text. Decoding maps each byte to a code point,
 * through kHighTable for 0x80..0x9F and as itself otherwise, and appends that code point's UTF-8
 * form. Encoding walks the UTF-8 one code point at a time and maps each one back to exactly one
 * byte. A '?' replaces any sequence that is malformed and any code point the table cannot hold.
 */
#include "psd/windows1252.h"

#include <array>
#include <optional>

namespace pfg {
namespace {

// Code points of bytes 0x80..0x9F; every other byte equals its code point.
constexpr std::array<char32_t, 32> kHighTable = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t ByteToCodePoint(std::uint8_t b) {
    // Only this range differs from Latin-1, so the 32-entry table covers every byte that is not
    // its own code point.
    if (b >= 0x80 && b <= 0x9F) return kHighTable[b - 0x80];
    return b;
}

// Only the one-, two- and three-byte forms are produced. Decoded code points come from single
// bytes or from kHighTable, so all of them are below 0x10000. Example: 0xE9 gives C3 A9.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::optional<std::uint8_t> CodePointToByte(char32_t cp) {
    // Code points below 0x80 and from 0xA0 to 0xFF map to themselves. Any other code point maps
    // only if kHighTable holds it, at byte 0x80 plus its index.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<std::uint8_t>(cp);
    for (std::size_t i = 0; i < kHighTable.size(); ++i) {
        if (kHighTable[i] == cp) return static_cast<std::uint8_t>(0x80 + i);
    }
    return std::nullopt;
}

// Reads one UTF-8 sequence at pos and advances past it. Returns nullopt for a
// malformed sequence (bad lead, missing continuation, overlong, surrogate,
// beyond U+10FFFF); pos then moves one byte on so decoding resynchronises.
std::optional<char32_t> NextCodePoint(std::string_view s, std::size_t& pos) {
    // The caller guarantees that pos is below s.size(), so reading the lead byte stays in bounds.
    const auto lead = static_cast<std::uint8_t>(s[pos]);
    std::size_t extra = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1; cp = lead & 0x1F; minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2; cp = lead & 0x0F; minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3; cp = lead & 0x07; minimum = 0x10000;
    } else {
        ++pos;
        return std::nullopt;
    }
    // This requires all extra continuation bytes to follow the lead. Example: a 2-byte string
    // starting with E2 has extra 2 and 2 - 0 <= 2, so the sequence is rejected.
    if (s.size() - pos <= extra) {
        ++pos;
        return std::nullopt;
    }
    for (std::size_t i = 1; i <= extra; ++i) {
        const auto c = static_cast<std::uint8_t>(s[pos + i]);
        if ((c & 0xC0) != 0x80) {
            ++pos;
            return std::nullopt;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    // Example: C0 80 decodes to 0, which is below the minimum of 0x80, so the overlong form is
    // rejected.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return std::nullopt;
    }
    pos += extra + 1;
    return cp;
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

// Every code point, good or bad, adds exactly one byte, so maxBytes caps the output length.
// Example: "héllo" with maxBytes 3 gives 'h', 0xE9, 'l'.
std::string EncodeWindows1252(std::string_view utf8, std::size_t maxBytes) {
    std::string out;
    std::size_t pos = 0;
    while (pos < utf8.size() && out.size() < maxBytes) {
        const auto cp = NextCodePoint(utf8, pos);
        // A malformed sequence gives one '?' and moves pos on by a single byte. Each stray
        // continuation byte after it then gives its own '?'.
        const auto b = cp ? CodePointToByte(*cp) : std::nullopt;
        out.push_back(b ? static_cast<char>(*b) : '?');
    }
    return out;
}

}  // namespace pfg
