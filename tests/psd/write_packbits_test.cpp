/*
 * Checks the row packer against exact expected bytes for runs, literals and splits at the 128-byte
 * packet limit, then against random rows that must unpack to the source, stay within the
 * worst-case size and follow the packet rules; a too-small output buffer must raise an exception.
 */
#include <gtest/gtest.h>

#include <random>

#include "psd/packbits_encode.h"
#include "psd/write_test_reader.h"

namespace pfg {
namespace {

using test::Bytes;

// The output buffer is made worst-case sized and then cut down to the byte count the packer
// reports.
Bytes Pack(const Bytes& source) {
    Bytes out(PackBitsWorstCase(source.size()));
    out.resize(PsdPackBitsRow(source, out));
    return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Distinct(int n, int from = 0) {
    Bytes out;
    for (int i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(from + i));
    return out;
}

struct PackCase {
    std::string name;
    Bytes source;
    Bytes want;
};

class PackBitsVectors : public ::testing::TestWithParam<PackCase> {};

TEST_P(PackBitsVectors, EncodesExactly) {
    const auto& c = GetParam();
    EXPECT_EQ(Pack(c.source), c.want);
}

// A header below 128 is followed by header + 1 literal bytes, and a header h of 129 or more
// repeats the next byte 257 − h times: 200 zeros become 0x81 (128) plus 0xB9 (72), and 129 fives
// become a 128-byte repeat and a 1-byte literal.
INSTANTIATE_TEST_SUITE_P(
    Cases, PackBitsVectors,
    ::testing::Values(
        PackCase{"runOfFourThenLiteral", {0x41, 0x41, 0x41, 0x41, 0x42}, {0xFD, 0x41, 0x00, 0x42}},
        PackCase{"runOfThreeStaysLiteral", {0x41, 0x41, 0x41, 0x42}, {0x03, 0x41, 0x41, 0x41, 0x42}},
        PackCase{"singleByte", {0x07}, {0x00, 0x07}},
        PackCase{"empty", {}, {}},
        PackCase{"twoHundredZeros", Bytes(200, 0), {0x81, 0x00, 0xB9, 0x00}},
        PackCase{"run128IsOnePacket", Bytes(128, 5), {0x81, 5}},
        PackCase{"run129SplitsWithLiteralTail", Bytes(129, 5), {0x81, 5, 0x00, 5}},
        PackCase{"run132SplitsIntoTwoRepeats", Bytes(132, 5), {0x81, 5, 0xFD, 5}},
        PackCase{"literalsThenRun", {1, 2, 9, 9, 9, 9, 9}, {0x01, 1, 2, 0xFC, 9}},
        PackCase{"hundredThirtyDistinct", Distinct(130),
                 Concat({{0x7F}, Distinct(128), {0x01, 128, 129}})},
        PackCase{"exactly128Distinct", Distinct(128), Concat({{0x7F}, Distinct(128)})}),
    [](const auto& info) { return info.param.name; });

// Property check over rows that mix runs and noise at lengths around the packet limits.
TEST(PackBits, DecodesBackAndKeepsPacketRules) {
    // A fixed seed makes every trial and failure reproducible.
    std::mt19937 rng(1234);
    for (int length : {1, 2, 3, 4, 5, 127, 128, 129, 130, 255, 256, 257, 1000, 4099}) {
        for (int trial = 0; trial < 20; ++trial) {
            Bytes row;
            while (static_cast<int>(row.size()) < length) {
                // Most runs are 1 to 5 bytes long, and about one in nine reaches up to 300 to
                // cross the 128 limit; with only four values, neighbouring runs often merge into
                // longer ones.
                const int run = static_cast<int>(rng() % 9 == 0 ? rng() % 300 : rng() % 5) + 1;
                const auto value = static_cast<std::uint8_t>(rng() % 4);
                for (int i = 0; i < run && static_cast<int>(row.size()) < length; ++i) row.push_back(value);
            }
            SCOPED_TRACE(testing::Message() << "length " << length << " trial " << trial);
            const Bytes packed = Pack(row);
            ASSERT_EQ(test::UnpackBits(packed), row);
            ASSERT_LE(packed.size(), PackBitsWorstCase(row.size()));
            // Header walk: a literal skips its header and h + 1 bytes (h + 2), a repeat skips 2;
            // 0x80 must never appear, and repeats under 4 bytes must not occur, because such runs
            // are packed as literals.
            for (std::size_t i = 0; i < packed.size();) {
                const std::uint8_t h = packed[i];
                ASSERT_NE(h, 0x80) << "at " << i;
                if (h < 128) {
                    i += h + 2u;
                } else {
                    ASSERT_GE(257 - h, 4) << "repeat packet shorter than 4 at " << i;
                    i += 2;
                }
            }
        }
    }
}

// Ten bytes cannot fit a 5-byte buffer even as one literal, so the packer must throw instead of
// writing past it.
TEST(PackBits, RefusesTooSmallBuffer) {
    Bytes source(10, 1);
    Bytes out(5);
    EXPECT_THROW(PsdPackBitsRow(source, out), std::exception);
}

}  // namespace
}  // namespace pfg
