#include "spreads/template_counts.h"

#include <limits>

#include "io/error.h"

namespace pfg {

namespace {

// Up to count characters from a 1-based start; a start before the first
// character is taken as the first one without shortening the count, which is
// how the original names were cut.
std::string CopyField(std::string_view text, std::ptrdiff_t start1, std::size_t count) {
    const std::size_t start = start1 < 1 ? 0 : static_cast<std::size_t>(start1 - 1);
    if (start >= text.size()) return {};
    return std::string(text.substr(start, count));
}

[[noreturn]] void RefuseInteger(std::string_view text) {
    throw Error(ErrorKind::Format, "'" + std::string(text) + "' is not a valid integer value");
}

}  // namespace

std::string TemplateStem(std::string_view fileName) {
    if (fileName.size() <= 4) return {};
    return std::string(fileName.substr(0, fileName.size() - 4));
}

std::string LandscapeField(std::string_view stem) {
    return CopyField(stem, static_cast<std::ptrdiff_t>(stem.size()) - 6, 3);
}

std::string PortraitField(std::string_view stem) {
    return CopyField(stem, static_cast<std::ptrdiff_t>(stem.size()) - 2, 3);
}

int StrToInt(std::string_view text) {
    std::size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
    if (pos == text.size()) RefuseInteger(text);
    // Accumulate as a negative number so that the most negative int fits.
    long long value = 0;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c < '0' || c > '9') RefuseInteger(text);
        value = value * 10 - (c - '0');
        if (value < std::numeric_limits<int>::min()) RefuseInteger(text);
    }
    if (!negative) {
        value = -value;
        if (value > std::numeric_limits<int>::max()) RefuseInteger(text);
    }
    return static_cast<int>(value);
}

void ReadTemplateCounts(std::string_view stem, TemplateCounts& counts) {
    counts.landscape = StrToInt(LandscapeField(stem));
    counts.portrait = StrToInt(PortraitField(stem));
}

}  // namespace pfg
