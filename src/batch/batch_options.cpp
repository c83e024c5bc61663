/*
 * Parses batch command lines. ParseBatchOptions walks the arguments and hands each of the four
 * valued options, with the argument after it, to TakeValue; any other argument not starting with a
 * dash becomes a folder. Numbers go through ParseWholeNumber, and shards through ParseBatchShard.
 * The first problem ends parsing and its text is returned, with options left as far as they were
 * filled. A repeated option overwrites the earlier value.
 */
#include "batch/batch_options.h"

#include <charconv>
#include <limits>

namespace pfg {

namespace {

// Stores the value of one option; returns a usage problem, or nothing.
std::optional<std::string> TakeValue(const std::string& option, const std::string& value, BatchOptions& options) {
    if (option == "--install-dir") {
        options.installFolder = std::filesystem::path(value);
    } else if (option == "--seed") {
        options.seed = ParseWholeNumber(value);
        if (!options.seed) {
            return "--seed takes a whole number from 0 to " +
                   std::to_string(std::numeric_limits<std::uint64_t>::max()) + ", not '" + value + "'";
        }
    } else if (option == "--jobs") {
        const auto jobs = ParseWholeNumber(value);
        // The range is checked on the 64-bit value before narrowing, so 0, 257 or an enormous
        // number are refused rather than wrapped into range.
        if (!jobs || *jobs < 1 || *jobs > kMaxBatchJobs) {
            return "--jobs takes a whole number from 1 to " + std::to_string(kMaxBatchJobs) + ", not '" + value + "'";
        }
        options.jobs = static_cast<int>(*jobs);
    } else {
        const auto shard = ParseBatchShard(value);
        if (!shard) return "--shard takes K/N with 1 <= K <= N, not '" + value + "'";
        options.shard = *shard;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> ParseWholeNumber(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars refuses a sign or leading blank and reports overflow; the end check refuses
    // trailing text, so "12x" gives nothing.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<BatchShard> ParseBatchShard(std::string_view text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const auto k = ParseWholeNumber(text.substr(0, slash));
    const auto n = ParseWholeNumber(text.substr(slash + 1));
    // "2/3" gives shard 2 of 3; "0/3", "4/3", "/3" and "3/0" give nothing. So N is at least 1, and
    // the modulo in Holds never divides by zero.
    if (!k || !n || *k < 1 || *k > *n) return std::nullopt;
    return BatchShard{static_cast<std::size_t>(*k), static_cast<std::size_t>(*n)};
}

std::optional<std::string> ParseBatchOptions(const std::vector<std::string>& args, BatchOptions& options) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--install-dir" || arg == "--seed" || arg == "--jobs" || arg == "--shard") {
            // A valued option as the last argument is an error, not an empty value.
            if (i + 1 >= args.size()) return arg + " needs a value";
            if (auto problem = TakeValue(arg, args[++i], options)) return problem;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return "unknown option '" + arg + "'";
        } else {
            options.folders.push_back(arg);
        }
    }
    return std::nullopt;
}

}  // namespace pfg
