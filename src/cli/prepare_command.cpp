/*
 * Implements "prepare", the batch that tags the frames of every template in a folder and writes
 * previews. RunPrepare parses the shared batch options, resolves the studio folder and lists the
 * templates. It then wires ConsolePrepareHooks into both the document's events and
 * PrepareTemplates, so progress and messages go to stderr. unistd.h supplies isatty, which tells
 * the hooks whether stderr is a terminal.
 */
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <optional>

#include "batch/folder_listing.h"
#include "cli/batch_command.h"
#include "cli/batch_memory.h"
#include "cli/batch_signals.h"
#include "cli/cli_command.h"
#include "cli/console_prepare_hooks.h"
#include "io/error.h"
#include "preparation/prepare_templates.h"

namespace pfg::cli {

namespace {

// The shared batch exit-status text is appended, so the help ends the same way as the other batch
// commands.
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

// The count 1 and the message pair with the single TEMPLATE_DIR; the last text names what the
// studio folder must hold.
const BatchCommand kPrepare{"prepare", 1, "give exactly one TEMPLATE_DIR",
                           "Photos/Landscape, Photos/Portrait and Output", kUsage};

int RunPrepare(const std::vector<std::string>& args) {
    const std::optional<BatchOptions> options = ParseBatchCommand(kPrepare, args);
    if (!options) return kExitUsage;
    KeepFreedBuffersForReuse();
    // An empty result ends the run with the failure status; BatchStudioFolder is relied on to
    // report why.
    const std::optional<std::filesystem::path> installFolder = BatchStudioFolder(kPrepare, *options);
    if (!installFolder) return kExitFailed;
    const std::filesystem::path templateFolder = options->folders[0];
    std::vector<std::string> names;
    // A listing error is reported and ends the run before any hooks or documents are set up.
    try {
        names = ListTemplateFiles(templateFolder);
    } catch (const Error& e) {
        std::cerr << "plateforge-cli prepare: " << e.what() << "\n";
        return kExitFailed;
    }
    std::size_t shardCount = 0;
    // Counts only the names this shard's Holds accepts, so the progress total matches the work
    // this machine will actually do.
    for (std::size_t i = 0; i < names.size(); ++i) shardCount += options->shard.Holds(i) ? 1 : 0;
    ConsolePrepareHooks hooks(std::cerr, isatty(STDERR_FILENO) == 1, shardCount);
    LayeredDocument document;
    // The document reports through the same hooks object as the batch, and it is detached again
    // once PrepareTemplates returns.
    document.SetEvents(&hooks);
    auto inputs = PrepareInputs::ForFolder(*installFolder, templateFolder, std::move(names), options->seed);
    // jobs, shard and the stop flag are filled in after ForFolder builds the other inputs.
    inputs.jobs = options->jobs;
    inputs.shard = options->shard;
    inputs.stop = StopBatchOnSignals();
    const BatchTally tally = PrepareTemplates(document, inputs, hooks);
    document.SetEvents(nullptr);
    return BatchExitStatus(tally);
}

const CommandRegistrar kRegistrar{{"prepare", "tag templates in their files and make their previews", kUsage,
                                   &RunPrepare}};

}  // namespace
}  // namespace pfg::cli
