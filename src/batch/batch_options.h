#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_items.h"

namespace pfg {

// The options every batch command takes, parsed by one rule so that `prepare`
// and `spreads` accept the same values and refuse the rest in the same words.
struct BatchOptions {
    // --install-dir DIR; nothing when the studio folder is to be found by default.
    std::optional<std::filesystem::path> installFolder;
    // --seed N
    std::optional<std::uint64_t> seed;
    // --jobs N, from 1 to kMaxBatchJobs
    int jobs = DefaultBatchJobs();
    // --shard K/N
    BatchShard shard;
    // The arguments that are no options, in their order: the command's folders.
    std::vector<std::string> folders;
};

// Fills options from args. Returns the problem for a usage message ("--jobs
// takes a whole number from 1 to 256, not '0'", "unknown option '-x'", "--seed
// needs a value"), or nothing. How many folders a command needs is its own to check.
std::optional<std::string> ParseBatchOptions(const std::vector<std::string>& args, BatchOptions& options);

// A whole decimal number without sign or blanks; nothing for anything else.
std::optional<std::uint64_t> ParseWholeNumber(std::string_view text);

// "K/N" with 1 <= K <= N; nothing for anything else.
std::optional<BatchShard> ParseBatchShard(std::string_view text);

}  // namespace pfg
