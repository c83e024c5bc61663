#include <unistd.h>

#include <charconv>
#include <iostream>
#include <optional>

#include "cli/cli_command.h"
#include "cli/console_prepare_hooks.h"
#include "document/error.h"
#include "preparation/folder_listing.h"
#include "preparation/prepare_templates.h"

namespace pfg::cli {

namespace {

constexpr char kUsage[] =
    "usage: plateforge-cli prepare [--install-dir DIR] [--seed N] TEMPLATE_DIR\n\n"
    "Tags the photo frames of every *.psd template in TEMPLATE_DIR, writes each\n"
    "template back over its file and writes a preview with sample photos to\n"
    "DIR/Output/<landscape>_<portrait>/<template>.jpg.\n\n"
    "  --install-dir DIR  folder holding Photos/Landscape, Photos/Portrait and Output\n"
    "                     (default: the folder of this program)\n"
    "  --seed N           draw the sample photos reproducibly (default: from the clock)\n\n"
    "Exit status: 0 when every template was processed, 1 when the batch ended\n"
    "with an error or found nothing to process, 2 on wrong usage.\n";

struct PrepareOptions {
    std::filesystem::path installFolder;
    std::filesystem::path templateFolder;
    std::optional<std::uint64_t> seed;
};

int Usage(const std::string& problem) {
    std::cerr << "plateforge-cli prepare: " << problem << "\n\n" << kUsage;
    return kExitUsage;
}

std::optional<std::uint64_t> ParseSeed(const std::string& text) {
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The install folder of a program is the folder it was started from; the
// kernel knows the real file even when the program was reached through a link.
std::filesystem::path ExecutableFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) throw Error(ErrorKind::Io, "cannot find the folder of this program: " + ec.message());
    return exe.parent_path();
}

// Returns a usage problem, or nothing when the options are complete.
std::optional<std::string> ParseOptions(const std::vector<std::string>& args, PrepareOptions& options) {
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--install-dir" || arg == "--seed") {
            if (i + 1 >= args.size()) return arg + " needs a value";
            const std::string& value = args[++i];
            if (arg == "--install-dir") {
                options.installFolder = value;
            } else if (!(options.seed = ParseSeed(value))) {
                return "--seed takes a whole number from 0 to 18446744073709551615, not '" + value + "'";
            }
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
    if (options.installFolder.empty()) options.installFolder = ExecutableFolder();
    std::vector<std::string> names;
    try {
        names = ListTemplateFiles(options.templateFolder);
    } catch (const Error& e) {
        std::cerr << "plateforge-cli prepare: " << e.what() << "\n";
        return kExitFailed;
    }
    std::error_code ec;
    const std::string destination = std::filesystem::current_path(ec).string();
    ConsolePrepareHooks hooks(std::cerr, isatty(STDERR_FILENO) == 1, names.size());
    LayeredDocument document;
    document.SetEvents(&hooks);
    const auto inputs = PrepareInputs::ForFolder(options.installFolder, options.templateFolder, std::move(names),
                                                 destination, options.seed);
    const PrepareOutcome outcome = PrepareTemplates(document, inputs, hooks);
    document.SetEvents(nullptr);
    return outcome == PrepareOutcome::Completed ? kExitOk : kExitFailed;
}

const CommandRegistrar kRegistrar{{"prepare", "tag templates, write them back and make their previews", kUsage,
                                   &RunPrepare}};

}  // namespace
}  // namespace pfg::cli
