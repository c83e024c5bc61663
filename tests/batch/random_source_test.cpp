#include "batch/random_source.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace pfg {
namespace {

TEST(RandomSource, DrawsUniformlyFromEveryName) {
    RandomSource random(42);
    std::array<int, 3> hits{};
    constexpr int kDraws = 30000;
    for (int i = 0; i < kDraws; ++i) {
        const int drawn = random.Draw(3);
        ASSERT_GE(drawn, 0);
        ASSERT_LT(drawn, 3);
        ++hits[static_cast<std::size_t>(drawn)];
    }
    // The last name is reachable and no name is favoured (5 % is over ten
    // standard deviations here).
    for (int h : hits) EXPECT_NEAR(h, kDraws / 3, kDraws / 3 / 20);
}

TEST(RandomSource, DrawOfOneAdvancesTheGenerator) {
    // Power-of-two counts never reject, so each draw here takes exactly one step.
    RandomSource a(7);
    EXPECT_EQ(a.Draw(1), 0);
    const int afterOne = a.Draw(1 << 30);
    RandomSource b(7);
    b.Draw(1 << 30);
    EXPECT_EQ(afterOne, b.Draw(1 << 30));
}

TEST(RandomSource, SeedsReproduceAndItemsDiffer) {
    auto sequence = [](std::uint64_t seed) {
        RandomSource random(seed);
        std::vector<int> drawn;
        for (int i = 0; i < 20; ++i) drawn.push_back(random.Draw(1000));
        return drawn;
    };
    EXPECT_EQ(sequence(RandomSource::ItemSeed(5, 2)), sequence(RandomSource::ItemSeed(5, 2)));
    EXPECT_NE(sequence(RandomSource::ItemSeed(5, 2)), sequence(RandomSource::ItemSeed(5, 3)));
    EXPECT_NE(sequence(RandomSource::ItemSeed(5, 2)), sequence(RandomSource::ItemSeed(6, 2)));
}

}  // namespace
}  // namespace pfg
