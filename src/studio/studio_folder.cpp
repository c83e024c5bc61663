#include "studio/studio_folder.h"

#include <unistd.h>

#include <system_error>

#include "studio/studio_first_use.h"
#include "studio/user_folders.h"

namespace pfg::studio {

namespace fs = std::filesystem;

namespace {

fs::path PerUserFolder(const StudioFolderInputs& inputs) {
    return XdgBaseFolder("XDG_DATA_HOME", inputs.xdgDataHome, inputs.userHome, ".local/share") / "plateforge";
}

}  // namespace

StudioFolder ResolveStudioFolder(const StudioFolderInputs& inputs) {
    if (inputs.chosen && !inputs.chosen->empty()) return {*inputs.chosen, StudioFolderSource::Chosen};
    if (!inputs.homeVariable.empty()) return {inputs.homeVariable, StudioFolderSource::Environment};
    std::error_code ec;
    // A program folder without Photos is a bare install (a package, a build
    // folder), not a studio, even for a user who may write it.
    if (!inputs.programFolder.empty() && fs::is_directory(inputs.programFolder / "Photos", ec) && inputs.canWrite &&
        inputs.canWrite(inputs.programFolder)) {
        return {inputs.programFolder, StudioFolderSource::ProgramFolder};
    }
    return {PerUserFolder(inputs), StudioFolderSource::PerUser};
}

StudioFolderInputs SystemStudioFolderInputs(std::optional<fs::path> chosen) {
    StudioFolderInputs inputs;
    inputs.chosen = std::move(chosen);
    inputs.homeVariable = EnvironmentText("PLATEFORGE_HOME");
    // Without /proc the program's folder is unknown; the rule then skips it.
    std::error_code ec;
    inputs.programFolder = fs::read_symlink("/proc/self/exe", ec).parent_path();
    inputs.xdgDataHome = EnvironmentText("XDG_DATA_HOME");
    inputs.userHome = UserHome();
    // access() answers for the real user, which is who runs the batches.
    inputs.canWrite = [](const fs::path& folder) { return ::access(folder.c_str(), W_OK) == 0; };
    return inputs;
}

fs::path FindStudioFolder(std::optional<fs::path> chosen) {
    const StudioFolderInputs inputs = SystemStudioFolderInputs(std::move(chosen));
    const StudioFolder folder = ResolveStudioFolder(inputs);
    if (folder.source == StudioFolderSource::PerUser) SetUpStudioFolder(folder.path, inputs.programFolder);
    return folder.path;
}

}  // namespace pfg::studio
