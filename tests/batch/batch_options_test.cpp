/*
 * Checks ParseBatchOptions, which fills a BatchOptions from a list of argument strings and returns
 * an optional problem message. The result is empty on success and holds the message for the first
 * wrong value otherwise. Options may sit anywhere among the folder names, and the folders are kept
 * in the order given.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/batch_options.h"

namespace pfg {
namespace {

TEST(BatchOptions, TakesEveryOptionAndKeepsTheFoldersInOrder) {
    BatchOptions options;
    // The seed is the largest unsigned 64-bit value and the jobs are at 256, the top of their
    // range, so both upper bounds must be accepted.
    const auto problem = ParseBatchOptions(
        {"left", "--install-dir", "/studio", "--seed", "18446744073709551615", "right", "--jobs", "256", "--shard",
         "2/3", "-"},
        options);
    ASSERT_FALSE(problem) << *problem;
    EXPECT_EQ(options.installFolder, std::filesystem::path("/studio"));
    EXPECT_EQ(options.seed, 18446744073709551615ull);
    EXPECT_EQ(options.jobs, 256);
    EXPECT_EQ(options.shard.index, 2u);
    EXPECT_EQ(options.shard.count, 3u);
    // A lone "-" is a folder name, as it always was.
    EXPECT_EQ(options.folders, (std::vector<std::string>{"left", "right", "-"}));
}

TEST(BatchOptions, LeavesTheDefaultsWhenNoOptionIsGiven) {
    BatchOptions options;
    // With no option, installFolder and seed stay unset, jobs falls back to DefaultBatchJobs() and
    // the shard count stays 1, one machine.
    ASSERT_FALSE(ParseBatchOptions({"a"}, options));
    EXPECT_FALSE(options.installFolder);
    EXPECT_FALSE(options.seed);
    EXPECT_EQ(options.jobs, DefaultBatchJobs());
    EXPECT_EQ(options.shard.count, 1u);
}

TEST(BatchOptions, NamesTheProblemOfAWrongValue) {
    struct Case {
        std::vector<std::string> args;
        std::string problem;
    };
    // Each bound is probed one step past its end: 257 jobs and 2^64 for the seed are refused like
    // 0 and -3. An empty or space-led seed is refused, not read as zero or trimmed, and the
    // message quotes the value as given.
    const Case cases[] = {
        {{"--seed"}, "--seed needs a value"},
        {{"a", "--install-dir"}, "--install-dir needs a value"},
        {{"--seed", "-3"}, "--seed takes a whole number from 0 to 18446744073709551615, not '-3'"},
        {{"--seed", "18446744073709551616"},
         "--seed takes a whole number from 0 to 18446744073709551615, not '18446744073709551616'"},
        {{"--seed", ""}, "--seed takes a whole number from 0 to 18446744073709551615, not ''"},
        {{"--seed", " 5"}, "--seed takes a whole number from 0 to 18446744073709551615, not ' 5'"},
        {{"--jobs", "0"}, "--jobs takes a whole number from 1 to 256, not '0'"},
        {{"--jobs", "257"}, "--jobs takes a whole number from 1 to 256, not '257'"},
        {{"--jobs", "2x"}, "--jobs takes a whole number from 1 to 256, not '2x'"},
        {{"--shard", "3/2"}, "--shard takes K/N with 1 <= K <= N, not '3/2'"},
        {{"--shard", "0/2"}, "--shard takes K/N with 1 <= K <= N, not '0/2'"},
        {{"--colour", "red"}, "unknown option '--colour'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        BatchOptions options;
        const auto problem = ParseBatchOptions(c.args, options);
        ASSERT_TRUE(problem);
        EXPECT_EQ(*problem, c.problem);
    }
}

}  // namespace
}  // namespace pfg
