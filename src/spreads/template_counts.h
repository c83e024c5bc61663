#pragma once

#include <string>
#include <string_view>

namespace pfg {

// Frame counts of a template, read from the last seven characters of its stem:
// three characters of landscape count, one separator that is never examined,
// three characters of portrait count ("page07_002_001" holds 2 and 1).
struct TemplateCounts {
    int landscape = 0;
    int portrait = 0;
    friend bool operator==(const TemplateCounts&, const TemplateCounts&) = default;
};

// The file name less its last four characters (the ".psd"); empty when the
// name has four characters or fewer.
std::string TemplateStem(std::string_view fileName);

// The three-character fields. A field that would start before the first
// character starts at the first character and still takes up to three, so the
// stem "12" gives "12" for both.
std::string LandscapeField(std::string_view stem);
std::string PortraitField(std::string_view stem);

// A decimal integer: an optional sign and one or more digits, nothing else.
// Blanks around the number, hex prefixes and empty text are refused, as is a
// value outside int; the refusal raises ErrorKind::Format with the text
// "'<text>' is not a valid integer value".
int StrToInt(std::string_view text);

// Reads the landscape field, then the portrait field, into counts. A field
// that fails leaves its count as it was, and a failed landscape field stops the
// reading, so the portrait count keeps its value too; the error is raised after.
void ReadTemplateCounts(std::string_view stem, TemplateCounts& counts);

}  // namespace pfg
