/*
 * Turns a batch command's arguments into options and finds its studio folder. When either step
 * fails, it prints the command's own usage or hint to stderr and returns nothing.
 */
#include "cli/batch_command.h"

#include <iostream>
#include <system_error>

#include "io/path_text.h"
#include "studio/studio_folder.h"

namespace pfg::cli {

std::optional<BatchOptions> ParseBatchCommand(const BatchCommand& command, const std::vector<std::string>& args) {
    BatchOptions options;
    std::optional<std::string> problem = ParseBatchOptions(args, options);
    // The folder count is checked only when the options parsed, so a parse problem is the one
    // reported.
    if (!problem && options.folders.size() != command.folders) problem = std::string(command.foldersText);
    if (!problem) return options;
    std::cerr << "plateforge-cli " << command.name << ": " << *problem << "\n\n" << command.usage;
    return std::nullopt;
}

std::optional<std::filesystem::path> BatchStudioFolder(const BatchCommand& command, const BatchOptions& options) {
    // A folder given with --install-dir is returned without the Photos check applied below.
    if (options.installFolder) return *options.installFolder;
    const std::filesystem::path folder = studio::FindStudioFolder();
    std::error_code ec;
    if (std::filesystem::is_directory(folder / "Photos", ec)) return folder;
    std::cerr << "plateforge-cli " << command.name << ": no Photos folder in " << PathToUtf8(folder)
              << ", the studio folder found by default; give --install-dir DIR, the folder that holds\n"
              << command.studioHolds << "\n";
    return std::nullopt;
}

}  // namespace pfg::cli
