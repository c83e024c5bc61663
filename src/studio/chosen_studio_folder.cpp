#include "studio/chosen_studio_folder.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

#include "io/error.h"
#include "studio/user_folders.h"

namespace pfg::studio {

namespace fs = std::filesystem;

fs::path ChosenStudioFolderFile() {
    return XdgBaseFolder("XDG_CONFIG_HOME", EnvironmentText("XDG_CONFIG_HOME"), UserHome(), ".config") / "plateforge" /
           "studio-folder";
}

std::optional<fs::path> ReadChosenStudioFolder() {
    try {
        std::ifstream in(ChosenStudioFolderFile(), std::ios::binary);
        std::string line;
        if (!in || !std::getline(in, line) || line.empty()) return std::nullopt;
        return fs::path(line);
    } catch (const Error&) {
        return std::nullopt;  // no home: nothing was ever remembered
    }
}

void RememberStudioFolder(const fs::path& folder) {
    const fs::path file = ChosenStudioFolderFile();
    const auto fail = [&file](const std::string& reason) {
        throw Error(ErrorKind::Io, "cannot remember the studio folder in '" + file.string() + "': " + reason);
    };
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec) fail(ec.message());
    // Written beside and renamed over, so a full disk never leaves the setting half written.
    const fs::path temporary = file.string() + ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << folder.string() << '\n';
        out.flush();
        if (!out) {
            const std::string reason = std::strerror(errno);
            fs::remove(temporary, ec);
            fail(reason);
        }
    }
    fs::rename(temporary, file, ec);
    if (ec) {
        const std::string reason = ec.message();
        fs::remove(temporary, ec);
        fail(reason);
    }
}

}  // namespace pfg::studio
