#include "io/unicode_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pfg {
namespace {

// Unicode layer names: UTF-16 units as a "luni" block holds them, UTF-8 in the program.
TEST(UnicodeText, Utf16ToUtf8AndBack) {
    struct Case { const char* name; std::u16string units; std::string utf8; bool roundTrips; };
    const Case cases[] = {
        {"ascii", u"Frame 1", "Frame 1", true},
        {"katakana", u"\u30EC\u30A4\u30E4\u30FC", "\xE3\x83\xAC\xE3\x82\xA4\xE3\x83\xA4\xE3\x83\xBC", true},
        {"latin and euro", u"Caf\u00E9 \u20AC", "Caf\xC3\xA9 \xE2\x82\xAC", true},
        {"emoji as a surrogate pair", u"\U0001F47D", "\xF0\x9F\x91\xBD", true},
        {"lone high surrogate", std::u16string(1, char16_t{0xD83D}) + u"x", "\xEF\xBF\xBDx", false},
        {"lone low surrogate", std::u16string(1, char16_t{0xDC7D}), "\xEF\xBF\xBD", false},
        {"empty", u"", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint16_t> units(c.units.begin(), c.units.end());
        EXPECT_EQ(DecodeUtf16(units), c.utf8);
        if (c.roundTrips) {
            EXPECT_EQ(EncodeUtf16(c.utf8), units);
        }
    }
    // Malformed UTF-8 becomes U+FFFD rather than vanishing.
    EXPECT_EQ(EncodeUtf16("a\xC3"), (std::vector<std::uint16_t>{'a', 0xFFFD}));
}

}  // namespace
}  // namespace pfg
