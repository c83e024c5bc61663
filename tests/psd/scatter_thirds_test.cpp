#include "psd/scatter_thirds.h"

#include <gtest/gtest.h>

#include <vector>

namespace pfg {
namespace {

// Every width around the 16-byte blocks and every channel of the pixel: the
// channel's bytes land in every third byte, the other channels' bytes and
// everything past the row stay as they were.
TEST(ScatterThirds, FillsOnlyItsChannelOfTheRow) {
    constexpr std::size_t kGuard = 64;
    for (std::size_t count = 0; count <= 70; ++count) {
        std::vector<std::uint8_t> in(count);
        for (std::size_t x = 0; x < count; ++x) in[x] = static_cast<std::uint8_t>(7 * x + 1);
        for (std::size_t channel = 0; channel < 3; ++channel) {
            std::vector<std::uint8_t> row(3 * count + kGuard);
            for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<std::uint8_t>(0xA0 + i % 11);
            std::vector<std::uint8_t> expected = row;
            for (std::size_t x = 0; x < count; ++x) expected[channel + 3 * x] = in[x];
            // The row as the reader hands it over: it ends with the last pixel.
            std::vector<std::uint8_t> exact(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(3 * count));
            ScatterThirds(in.data(), count, row.data() + channel);
            EXPECT_EQ(row, expected) << "count " << count << ", channel " << channel;
            if (count > 0) {
                ScatterThirds(in.data(), count, exact.data() + channel);
                EXPECT_TRUE(std::equal(exact.begin(), exact.end(), expected.begin())) << "count " << count;
            }
        }
    }
}

}  // namespace
}  // namespace pfg
