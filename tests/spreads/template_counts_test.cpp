/*
 * Tests how a template's file name becomes its landscape and portrait counts. TemplateStem drops
 * the last four characters. LandscapeField and PortraitField each take three characters from the
 * stem. StrToInt parses them strictly. ReadTemplateCounts writes the counts field by field, so a
 * failing field leaves the counts not yet written as they were.
 */
#include "spreads/template_counts.h"

#include <gtest/gtest.h>

#include "io/error.h"

namespace pfg {
namespace {

TEST(TemplateCounts, StemsAndFields) {
    struct Case {
        std::string fileName, stem, landscape, portrait;
    };
    // Worked case: in "page07_002_001" the landscape field starts seven characters from the end
    // ("002") and the portrait field is the last three ("001"). For stems shorter than seven
    // characters the landscape start clamps to the first character.
    const Case cases[] = {
        {"page07_002_001.psd", "page07_002_001", "002", "001"},
        {"Spread 04_012x004.psd", "Spread 04_012x004", "012", "004"},  // separator never examined
        {"12.psd", "12", "12", "12"},          // short stem: fields start at the first character
        {"abcde.psd", "abcde", "abc", "cde"},  // five characters: the fields overlap
        {"abc.psd", "abc", "abc", "abc"},
        {"a.ps", "", "", ""},  // four characters or fewer: empty stem
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        const std::string stem = TemplateStem(c.fileName);
        EXPECT_EQ(stem, c.stem);
        EXPECT_EQ(LandscapeField(stem), c.landscape);
        EXPECT_EQ(PortraitField(stem), c.portrait);
    }
}

TEST(TemplateCounts, StrToIntTakesSignAndDigitsOnly) {
    const std::pair<std::string, int> good[] = {
        {"012", 12}, {"000", 0}, {"-01", -1}, {"+7", 7}, {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1}};
    for (const auto& [text, value] : good) {
        SCOPED_TRACE(text);
        EXPECT_EQ(StrToInt(text), value);
    }
    // Anything other than an optional sign followed by decimal digits fails. That includes
    // surrounding spaces, hex forms, decimals and values one past either limit. Each failure is a
    // Format error quoting the text.
    for (const std::string text :
         {"", "-", "+", "0a2", " 12", "12 ", "$1F", "0x1", "1.0", "2147483648", "-2147483649"}) {
        SCOPED_TRACE("'" + text + "'");
        try {
            StrToInt(text);
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            EXPECT_EQ(e.Kind(), ErrorKind::Format);
            EXPECT_EQ(std::string(e.what()), "'" + text + "' is not a valid integer value");
        }
    }
}

TEST(TemplateCounts, FailedFieldKeepsPreviousCounts) {
    struct Case {
        std::string stem;
        TemplateCounts want;
        bool fails;
    };
    // Counts start at 5 and 6 so any field left unwritten is visible in the result.
    const TemplateCounts previous{5, 6};
    const Case cases[] = {
        {"p_002_001", {2, 1}, false},
        {"p_0a2_001", {5, 6}, true},  // landscape fails: portrait not read either
        {"p_003_0x1", {3, 6}, true},  // portrait fails: landscape already taken
        {"", {5, 6}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stem);
        // Each case starts from a fresh copy so a failure in one case cannot leak into the next.
        TemplateCounts counts = previous;
        if (c.fails) {
            EXPECT_THROW(ReadTemplateCounts(c.stem, counts), Error);
        } else {
            ReadTemplateCounts(c.stem, counts);
        }
        EXPECT_EQ(counts, c.want);
    }
}

}  // namespace
}  // namespace pfg
