// The encoder scans in strides of eight bytes; its output must stay byte for
// byte that of the plain position-by-position scan, which is kept here as
// the reference.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

#include "psd/packbits_encode.h"

namespace pfg {
namespace {

using Bytes = std::vector<std::uint8_t>;

// P is the next byte to examine, L the first not yet emitted.
Bytes ReferencePackBits(const Bytes& s) {
    Bytes out;
    const std::size_t n = s.size();
    std::size_t p = 0;
    std::size_t l = 0;
    auto flush = [&] {
        if (p == l) return;
        out.push_back(static_cast<std::uint8_t>(p - l - 1));
        out.insert(out.end(), s.begin() + static_cast<std::ptrdiff_t>(l), s.begin() + static_cast<std::ptrdiff_t>(p));
    };
    while (p < n) {
        std::size_t r = 1;
        while (p + r < n && s[p + r] == s[p] && r < 128) ++r;
        if (r >= 4) {
            flush();
            out.push_back(static_cast<std::uint8_t>(1 - static_cast<int>(r)));
            out.push_back(s[p]);
            p += r;
            l = p;
        } else if (p - l == 128) {
            flush();
            l = p;
        } else {
            ++p;
        }
    }
    flush();
    return out;
}

Bytes Encode(const Bytes& s) {
    Bytes out(PackBitsWorstCase(s.size()));
    out.resize(PsdPackBitsRow(s, out));
    return out;
}

// Rows whose runs have the lengths around every boundary of the encoder:
// 1 to 5 (a repeat starts at 4), 127 to 130 (a repeat or literal is full),
// at every offset from the eight-byte stride, and noise between them.
TEST(PackBitsStride, MatchesThePlainScanOnRowsOfEveryShape) {
    std::uint32_t state = 99;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    const int runLengths[] = {1, 2, 3, 4, 5, 7, 8, 9, 127, 128, 129, 130, 257, 300};
    for (int trial = 0; trial < 3000; ++trial) {
        Bytes row;
        const std::size_t length = next() % 700;
        while (row.size() < length) {
            const bool run = next() % 3 == 0;
            const auto value = static_cast<std::uint8_t>(next() % (trial % 2 ? 4 : 256));
            const int count = run ? runLengths[next() % std::size(runLengths)] : static_cast<int>(next() % 200);
            for (int k = 0; k < count && row.size() < length; ++k) {
                row.push_back(run ? value : static_cast<std::uint8_t>(next() % (trial % 2 ? 4 : 256)));
            }
        }
        SCOPED_TRACE("trial " + std::to_string(trial) + ", " + std::to_string(row.size()) + " bytes");
        ASSERT_EQ(Encode(row), ReferencePackBits(row));
    }
}

TEST(PackBitsStride, MatchesThePlainScanAtTheEdges) {
    for (std::size_t n = 0; n < 40; ++n) {
        for (std::size_t at = 0; at < n; ++at) {
            for (std::size_t len = 1; at + len <= n && len <= 6; ++len) {
                Bytes row(n);
                for (std::size_t i = 0; i < n; ++i) row[i] = static_cast<std::uint8_t>(i * 37 + 1);
                for (std::size_t i = at; i < at + len; ++i) row[i] = 0xAA;
                ASSERT_EQ(Encode(row), ReferencePackBits(row)) << n << " bytes, run of " << len << " at " << at;
            }
        }
    }
}

}  // namespace
}  // namespace pfg
