#include <charconv>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch_items.h"
#include "batch/folder_listing.h"
#include "cli/batch_memory.h"
#include "cli/batch_signals.h"
#include "cli/cli_command.h"
#include "cli/console_spread_hooks.h"
#include "spreads/process_templates.h"
#include "studio/studio_folder.h"

namespace pfg::cli {

namespace {

namespace fs = std::filesystem;

const std::string kUsage = std::string(
    "usage: plateforge-cli spreads [--install-dir DIR] [--seed N] [--jobs N] [--shard K/N]\n"
    "                              LEFT_DIR RIGHT_DIR OUTPUT_DIR\n"
    "\n"
    "Pairs every left-page template (*.psd in LEFT_DIR) with every right-page\n"
    "template (RIGHT_DIR). Pair i_j gets a description file i_j.ini and a\n"
    "thumbnail i_j.jpg in OUTPUT_DIR/<landscape>_<portrait>, the sums of the\n"
    "frame counts that the two template names carry.\n"
    "\n"
    "  --install-dir DIR  studio folder holding Background/ and Photos/{Portrait,Landscape}\n"
    "                     (default: as for prepare: $PLATEFORGE_HOME, this program's\n"
    "                     folder or ~/.local/share/plateforge)\n"
    "  --seed N           repeat the same backgrounds and photos run after run\n"
    "  --jobs N           pairs composed at once (default: one per core); the files\n"
    "                     and the order of the messages do not depend on it, except\n"
    "                     that after a stop the pairs already started finish\n"
    "  --shard K/N        compose only pairs number K, K+N, K+2N, ... (K from 1, pairs\n"
    "                     counted left-major), for a batch split across machines\n"
    "\n"
    "Status and messages go to stderr. A pair's own problems are reported and the\n"
    "run goes on; a pair whose template cannot be read gets no files. The run\n"
    "ends with \"Completed processing all files\" and a summary such as\n"
    "\"Wrote 15 of 16 pairs; 1 failed. Spreads in /album/Spreads\".\n\n") +
                          kBatchExitStatusHelp;

struct SpreadsOptions {
    std::optional<fs::path> installFolder;
    std::optional<std::uint64_t> seed;
    int jobs = DefaultBatchJobs();
    BatchShard shard;
    std::vector<std::string> folders;
};

std::optional<std::uint64_t> ParseSeed(const std::string& text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// --jobs or --shard; false, with the reason printed, for a wrong value.
bool TakeBatchValue(const std::string& option, const std::string& value, SpreadsOptions& options) {
    if (option == "--shard") {
        const auto shard = ParseBatchShard(value);
        if (shard) options.shard = *shard;
        if (!shard) std::cerr << "plateforge-cli spreads: --shard takes K/N with 1 <= K <= N, not '" << value << "'\n";
        return shard.has_value();
    }
    const auto jobs = ParseSeed(value);
    if (!jobs || *jobs < 1 || *jobs > kMaxBatchJobs) {
        std::cerr << "plateforge-cli spreads: --jobs takes a whole number from 1 to " << kMaxBatchJobs << ", not '"
                  << value << "'\n";
        return false;
    }
    options.jobs = static_cast<int>(*jobs);
    return true;
}

// Empty when the arguments are wrong; the reason is printed.
std::optional<SpreadsOptions> ParseOptions(const std::vector<std::string>& args) {
    SpreadsOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool takesValue = arg == "--install-dir" || arg == "--seed" || arg == "--jobs" || arg == "--shard";
        if (takesValue && i + 1 >= args.size()) {
            std::cerr << "plateforge-cli spreads: " << arg << " needs a value\n";
            return std::nullopt;
        }
        if (arg == "--install-dir") {
            options.installFolder = fs::path(args[++i]);
        } else if (arg == "--seed") {
            options.seed = ParseSeed(args[++i]);
            if (!options.seed) {
                std::cerr << "plateforge-cli spreads: --seed takes a whole number from 0 to 2^64-1, not '" << args[i]
                          << "'\n";
                return std::nullopt;
            }
        } else if (arg == "--jobs" || arg == "--shard") {
            if (!TakeBatchValue(arg, args[++i], options)) return std::nullopt;
        } else if (arg.size() > 1 && arg[0] == '-') {
            std::cerr << "plateforge-cli spreads: unknown option '" << arg << "'\n";
            return std::nullopt;
        } else {
            options.folders.push_back(arg);
        }
    }
    if (options.folders.size() != 3) {
        std::cerr << "plateforge-cli spreads: expected LEFT_DIR RIGHT_DIR OUTPUT_DIR\n";
        return std::nullopt;
    }
    return options;
}

// A template folder that does not exist lists nothing, so the run ends with
// the message that asks for both folders.
std::vector<std::string> TemplateNames(const fs::path& folder) {
    return fs::is_directory(folder) ? ListTemplateFiles(folder) : std::vector<std::string>{};
}

int RunSpreads(const std::vector<std::string>& args) {
    const auto options = ParseOptions(args);
    if (!options) {
        std::cerr << "\n" << kUsage;
        return kExitUsage;
    }
    KeepFreedBuffersForReuse();
    SpreadBatch batch;
    batch.installFolder = options->installFolder ? *options->installFolder : studio::FindStudioFolder();
    batch.leftFolder = options->folders[0];
    batch.rightFolder = options->folders[1];
    batch.leftNames = TemplateNames(batch.leftFolder);
    batch.rightNames = TemplateNames(batch.rightFolder);
    batch.seed = options->seed;
    batch.jobs = options->jobs;
    batch.shard = options->shard;
    batch.stop = StopBatchOnSignals();
    ConsoleSpreadHooks hooks(std::cerr, options->folders[2]);
    return BatchExitStatus(ProcessTemplates(batch, hooks));
}

const CommandRegistrar kRegistrar{
    CliCommand{"spreads", "pair left and right templates into spread thumbnails", kUsage, &RunSpreads}};

}  // namespace
}  // namespace pfg::cli
