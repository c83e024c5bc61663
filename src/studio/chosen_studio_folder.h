#pragma once

#include <filesystem>
#include <optional>

namespace pfg::studio {

// The studio folder a user chose in a window is kept in the user's settings,
// where both Plateforge's windows and Scriptdeck find it on their next start:
// $XDG_CONFIG_HOME/plateforge/studio-folder (~/.config by default), the path
// on one line. The command line does not read it: there --install-dir and
// PLATEFORGE_HOME say where to work, so scripted runs never depend on what
// someone once clicked.
std::filesystem::path ChosenStudioFolderFile();

// The remembered folder, or nothing when none was chosen or the settings
// cannot be read.
std::optional<std::filesystem::path> ReadChosenStudioFolder();

// Throws Error(Io) naming the settings file when it cannot be written.
void RememberStudioFolder(const std::filesystem::path& folder);

}  // namespace pfg::studio
