#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pfg {

// Layer names in PSD files are Pascal strings in the writer's ANSI code page;
// the files we handle come from Western Windows and Mac installs, which use
// Windows-1252. Names inside the program are UTF-8.

// Decodes Windows-1252 bytes to UTF-8. The five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1 controls of the same
// value, as Windows itself does, so that decoding never loses a byte.
std::string DecodeWindows1252(std::span<const std::uint8_t> bytes);
std::string DecodeWindows1252(std::string_view bytes);

// Encodes UTF-8 text to Windows-1252 bytes, at most maxBytes of them.
// Characters the code page cannot hold, and malformed UTF-8, become '?'.
// Every character takes one byte, so the cut never splits a character.
std::string EncodeWindows1252(std::string_view utf8, std::size_t maxBytes);

}  // namespace pfg
