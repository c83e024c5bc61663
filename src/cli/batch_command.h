#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_options.h"

namespace pfg::cli {

// What a batch command (prepare, spreads) is called and what its arguments
// and studio folder must hold, for its messages.
struct BatchCommand {
    std::string_view name;        // "prepare"
    std::size_t folders;          // the folder arguments it needs
    std::string_view foldersText; // the problem when their number is wrong: "give exactly one TEMPLATE_DIR"
    std::string_view studioHolds; // "Photos/Landscape, Photos/Portrait and Output"
    std::string_view usage;
};

// The options, or nothing when they are wrong: the problem and the usage are
// printed, and the command exits with kExitUsage.
std::optional<BatchOptions> ParseBatchCommand(const BatchCommand& command, const std::vector<std::string>& args);

// --install-dir as given, else the studio folder found by default, which
// must hold Photos; nothing, with a message naming the folder and suggesting
// --install-dir, when it does not.
std::optional<std::filesystem::path> BatchStudioFolder(const BatchCommand& command, const BatchOptions& options);

}  // namespace pfg::cli
