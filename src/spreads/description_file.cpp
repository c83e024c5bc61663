/*
 * Builds the three-line description text of a spread and writes its bytes to disk. Each line is
 * tested for a lossless Windows-1252 round trip. If every line passes, all three are encoded in
 * that code page. If any line fails, all three stay UTF-8 behind the marker.
 */
#include "spreads/description_file.h"

#include <cstdint>
#include <span>

#include "io/file_bytes.h"
#include "io/windows1252.h"

namespace pfg {

namespace {

// Using utf8.size() as the limit never cuts the text, because each code point takes at least one
// UTF-8 byte and produces exactly one output byte. A '?' substitution or a malformed sequence
// makes the decoded text differ from the input.
bool HeldByWindows1252(std::string_view utf8) {
    return DecodeWindows1252(EncodeWindows1252(utf8, utf8.size())) == utf8;
}

}  // namespace

std::string DescriptionFileBytes(std::string_view leftStem, std::string_view rightStem,
                                 std::string_view backgroundFileName) {
    // The last four characters are dropped without checking for a dot. Example: "sky.jpg" gives
    // "sky", "a.jpeg" gives "a.", and a name of 4 characters or fewer gives an empty line.
    const std::string_view backgroundStem = backgroundFileName.size() <= 4
                                                ? std::string_view{}
                                                : backgroundFileName.substr(0, backgroundFileName.size() - 4);
    const std::string_view lines[] = {leftStem, rightStem, backgroundStem};
    bool held = true;
    // A single line that fails switches all three lines to UTF-8, so the file never mixes
    // encodings.
    for (std::string_view line : lines) held = held && HeldByWindows1252(line);
    // A name the code page cannot hold would become '?' and no longer name
    // its file; such a file is written in UTF-8, marked so by its BOM.
    std::string bytes = held ? "" : "\xEF\xBB\xBF";
    for (std::string_view line : lines) {
        bytes += held ? EncodeWindows1252(line, line.size()) : std::string(line);
        bytes += "\r\n";
    }
    return bytes;
}

void WriteDescriptionFile(const std::filesystem::path& file, std::string_view leftStem, std::string_view rightStem,
                          std::string_view backgroundFileName) {
    const std::string text = DescriptionFileBytes(leftStem, rightStem, backgroundFileName);
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    // The string's bytes are passed as they are, so the Windows-1252 bytes reach the file
    // unchanged.
    WriteFileReplacing(file, std::span<const std::uint8_t>(data, text.size()));
}

}  // namespace pfg
