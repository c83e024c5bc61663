/*
 * Implements "spreads", which pairs each left-page template with each right-page template and
 * writes the pairs' files. RunSpreads parses three positional folders with the shared batch
 * options and resolves the studio folder. It fills a SpreadBatch with both template lists, the
 * seed, the jobs, the shard and the stop flag, and runs ProcessTemplates. The output folder
 * reaches only ConsoleSpreadHooks, not the batch. The tally is turned into the exit status.
 */
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "batch/folder_listing.h"
#include "cli/batch_command.h"
#include "cli/batch_memory.h"
#include "cli/batch_signals.h"
#include "cli/cli_command.h"
#include "cli/console_spread_hooks.h"
#include "spreads/process_templates.h"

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

// The count 3 pairs with LEFT_DIR, RIGHT_DIR and OUTPUT_DIR, in that order in folders.
const BatchCommand kSpreads{"spreads", 3, "expected LEFT_DIR RIGHT_DIR OUTPUT_DIR",
                           "Background, Photos/Landscape and Photos/Portrait", kUsage};

// A template folder that does not exist lists nothing, so the run ends with
// the message that asks for both folders.
std::vector<std::string> TemplateNames(const fs::path& folder) {
    return fs::is_directory(folder) ? ListTemplateFiles(folder) : std::vector<std::string>{};
}

int RunSpreads(const std::vector<std::string>& args) {
    const std::optional<BatchOptions> options = ParseBatchCommand(kSpreads, args);
    if (!options) return kExitUsage;
    KeepFreedBuffersForReuse();
    // An empty result ends the run with the failure status; BatchStudioFolder is relied on to
    // report why.
    const std::optional<fs::path> installFolder = BatchStudioFolder(kSpreads, *options);
    if (!installFolder) return kExitFailed;
    SpreadBatch batch;
    batch.installFolder = *installFolder;
    batch.leftFolder = options->folders[0];
    batch.rightFolder = options->folders[1];
    // A missing left or right folder yields an empty list rather than an error.
    batch.leftNames = TemplateNames(batch.leftFolder);
    batch.rightNames = TemplateNames(batch.rightFolder);
    batch.seed = options->seed;
    batch.jobs = options->jobs;
    batch.shard = options->shard;
    batch.stop = StopBatchOnSignals();
    // The output folder, folders[2], is given to the hooks here.
    ConsoleSpreadHooks hooks(std::cerr, options->folders[2]);
    return BatchExitStatus(ProcessTemplates(batch, hooks));
}

const CommandRegistrar kRegistrar{
    CliCommand{"spreads", "pair left and right templates into spread thumbnails", kUsage, &RunSpreads}};

}  // namespace
}  // namespace pfg::cli
