#include "io/windows1252.h"

#include <gtest/gtest.h>

#include <string>

namespace pfg {
namespace {

TEST(Windows1252, DecodesEveryByteToUtf8) {
    struct Case { std::string bytes; std::string utf8; };
    const Case cases[] = {
        {"Layer 1", "Layer 1"},
        {"\x80", "\xE2\x82\xAC"},            // euro sign sits in the 0x80 row
        {"\x92", "\xE2\x80\x99"},            // right single quote, common in names
        {"Caf\xE9", "Caf\xC3\xA9"},         // Latin-1 half maps straight through
        {"\x81", "\xC2\x81"},               // undefined byte kept as C1 control
        {"\x9F\xFF", "\xC5\xB8\xC3\xBF"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(DecodeWindows1252(std::string_view(c.bytes)), c.utf8);
    }
}

TEST(Windows1252, EncodesWithQuestionMarksAndByteLimit) {
    struct Case { std::string utf8; std::size_t limit; std::string bytes; };
    const Case cases[] = {
        {"Caf\xC3\xA9 \xE2\x82\xAC", 255, "Caf\xE9 \x80"},
        {"\xE4\xB8\xAD" "x", 255, "?x"},             // CJK cannot be held
        {"\xF0\x9F\x98\x80", 255, "?"},              // emoji: one '?' per character
        {"\xC3", 255, "?"},                          // truncated sequence
        {"\xC0\xAF", 255, "??"},                     // overlong form is malformed
        {"\xED\xA0\x80", 255, "???"},                // surrogate is malformed
        {"\xC3\xA9\xC3\xA9\xC3\xA9", 2, "\xE9\xE9"}, // cut counts bytes out, not in
        {"abc", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(EncodeWindows1252(c.utf8, c.limit), c.bytes);
    }
}

TEST(Windows1252, RoundTripsEveryByte) {
    std::string all;
    for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(EncodeWindows1252(DecodeWindows1252(std::string_view(all)), 1000), all);
}

}  // namespace
}  // namespace pfg
