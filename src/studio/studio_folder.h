#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace pfg::studio {

// The studio folder holds Photos/Landscape, Photos/Portrait, Background,
// Output, Data and Styles. Every program of the install finds it by the same
// rule, so the window, the command line and Scriptdeck work on one studio.

// Where the rule found the folder.
enum class StudioFolderSource {
    Chosen,         // --install-dir, or the folder chosen in a window
    Environment,    // PLATEFORGE_HOME
    ProgramFolder,  // a portable install: the program's own folder
    PerUser,        // $XDG_DATA_HOME/plateforge
};

// What the rule looks at, gathered apart from the rule so that tests can give
// any mix of them, including a writability answer that holds for root too.
struct StudioFolderInputs {
    std::optional<std::filesystem::path> chosen;
    std::string homeVariable;    // PLATEFORGE_HOME, empty when unset
    std::filesystem::path programFolder;
    std::string xdgDataHome;     // XDG_DATA_HOME, empty when unset
    std::string userHome;        // HOME, or the password database's entry
    std::function<bool(const std::filesystem::path&)> canWrite;
};

struct StudioFolder {
    std::filesystem::path path;
    StudioFolderSource source = StudioFolderSource::PerUser;
};

// The first that applies: the chosen folder; PLATEFORGE_HOME; the program's
// folder when it holds Photos and the user can write it; the per-user folder.
// Throws Error(Io) when only the per-user folder is left and no home is known.
StudioFolder ResolveStudioFolder(const StudioFolderInputs& inputs);

// The inputs of this process: its environment, the folder of its program file
// and the system's write-permission check.
StudioFolderInputs SystemStudioFolderInputs(std::optional<std::filesystem::path> chosen);

// The rule over this process's inputs, with the per-user folder set up on its
// first use (see studio_first_use.h). Throws Error(Io) naming the folder when
// it cannot be made.
std::filesystem::path FindStudioFolder(std::optional<std::filesystem::path> chosen = std::nullopt);

}  // namespace pfg::studio
