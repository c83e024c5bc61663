#include <unistd.h>

#include <charconv>
#include <iostream>
#include <optional>

#include "batch/folder_listing.h"
#include "cli/batch_memory.h"
#include "cli/batch_signals.h"
#include "cli/cli_command.h"
#include "cli/console_prepare_hooks.h"
#include "io/error.h"
#include "preparation/prepare_templates.h"
#include "studio/studio_folder.h"

namespace pfg::cli {

namespace {

const std::string kUsage = std::string(
    "usage: plateforge-cli prepare [--install-dir DIR] [--seed N] [--jobs N] [--shard K/N]\n"
    "                              TEMPLATE_DIR\n\n"
    "Tags the photo frames of every *.psd template in TEMPLATE_DIR, changing only\n"
    "the frames' opacity bytes in each file, and writes a preview with sample photos\n"
    "to DIR/Output/<landscape>_<portrait>/<template>.jpg.\n\n"
    "  --install-dir DIR  studio folder holding Photos/Landscape, Photos/Portrait and\n"
    "                     Output (default: $PLATEFORGE_HOME, else this program's\n"
    "                     folder when it holds Photos and you may write it, else\n"
    "                     ~/.local/share/plateforge)\n"
    "  --seed N           draw the sample photos reproducibly (default: from the clock)\n"
    "  --jobs N           templates processed at once (default: one per core); the\n"
    "                     files and the order of the messages do not depend on it,\n"
    "                     except that after a stop the templates already started\n"
    "                     finish\n"
    "  --shard K/N        process only templates number K, K+N, K+2N, ... of the\n"
    "                     sorted list (K from 1), for a batch split across machines\n\n"
    "A template that cannot be read, written back or previewed is reported and\n"
    "the batch goes on with the next. Status and messages go to stderr; the run\n"
    "ends with \"Completed processing all files\" and a summary such as\n"
    "\"Prepared 7 of 8 templates; 1 failed. Previews in /album/Output\".\n\n") +
                          kBatchExitStatusHelp;

struct PrepareOptions {
    std::filesystem::path installFolder;
    std::filesystem::path templateFolder;
    std::optional<std::uint64_t> seed;
    int jobs = DefaultBatchJobs();
    BatchShard shard;
};

int Usage(const std::string& problem) {
    std::cerr << "plateforge-cli prepare: " << problem << "\n\n" << kUsage;
    return kExitUsage;
}

std::optional<std::uint64_t> ParseWholeNumber(const std::string& text) {
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Stores the value of one option; returns a usage problem, or nothing.
std::optional<std::string> TakeValue(const std::string& option, const std::string& value, PrepareOptions& options) {
    if (option == "--install-dir") {
        options.installFolder = value;
    } else if (option == "--jobs") {
        const auto jobs = ParseWholeNumber(value);
        if (!jobs || *jobs < 1 || *jobs > kMaxBatchJobs) {
            return "--jobs takes a whole number from 1 to " + std::to_string(kMaxBatchJobs) + ", not '" + value + "'";
        }
        options.jobs = static_cast<int>(*jobs);
    } else if (option == "--shard") {
        const auto shard = ParseBatchShard(value);
        if (!shard) return "--shard takes K/N with 1 <= K <= N, not '" + value + "'";
        options.shard = *shard;
    } else if (!(options.seed = ParseWholeNumber(value))) {
        return "--seed takes a whole number from 0 to 18446744073709551615, not '" + value + "'";
    }
    return std::nullopt;
}

// Returns a usage problem, or nothing when the options are complete.
std::optional<std::string> ParseOptions(const std::vector<std::string>& args, PrepareOptions& options) {
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--install-dir" || arg == "--seed" || arg == "--jobs" || arg == "--shard") {
            if (i + 1 >= args.size()) return arg + " needs a value";
            if (auto problem = TakeValue(arg, args[++i], options)) return problem;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return "unknown option '" + arg + "'";
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 1) return "give exactly one TEMPLATE_DIR";
    options.templateFolder = positional[0];
    return std::nullopt;
}

int RunPrepare(const std::vector<std::string>& args) {
    PrepareOptions options;
    if (auto problem = ParseOptions(args, options)) return Usage(*problem);
    KeepFreedBuffersForReuse();
    if (options.installFolder.empty()) {
        options.installFolder = studio::FindStudioFolder();
        std::error_code ec;
        if (!std::filesystem::is_directory(options.installFolder / "Photos", ec)) {
            std::cerr << "plateforge-cli prepare: no Photos folder in " << options.installFolder.string()
                      << ", the studio folder found by default; give --install-dir DIR, the folder that holds\n"
                         "Photos/Landscape, Photos/Portrait and Output\n";
            return kExitFailed;
        }
    }
    std::vector<std::string> names;
    try {
        names = ListTemplateFiles(options.templateFolder);
    } catch (const Error& e) {
        std::cerr << "plateforge-cli prepare: " << e.what() << "\n";
        return kExitFailed;
    }
    std::size_t shardCount = 0;
    for (std::size_t i = 0; i < names.size(); ++i) shardCount += options.shard.Holds(i) ? 1 : 0;
    ConsolePrepareHooks hooks(std::cerr, isatty(STDERR_FILENO) == 1, shardCount);
    LayeredDocument document;
    document.SetEvents(&hooks);
    auto inputs =
        PrepareInputs::ForFolder(options.installFolder, options.templateFolder, std::move(names), options.seed);
    inputs.jobs = options.jobs;
    inputs.shard = options.shard;
    inputs.stop = StopBatchOnSignals();
    const BatchTally tally = PrepareTemplates(document, inputs, hooks);
    document.SetEvents(nullptr);
    return BatchExitStatus(tally);
}

const CommandRegistrar kRegistrar{{"prepare", "tag templates in their files and make their previews", kUsage,
                                   &RunPrepare}};

}  // namespace
}  // namespace pfg::cli
