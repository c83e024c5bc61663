/*
 * Keeps the chosen studio folder as one path line in a file under the XDG config base. Reading
 * turns a missing file, an empty first line or an Error into nothing; writing makes the parent
 * folder first and rewraps any Error as an Io error.
 */
#include "studio/chosen_studio_folder.h"

#include <cstdint>
#include <fstream>
#include <span>
#include <string>
#include <system_error>

#include "io/error.h"
#include "io/file_bytes.h"
#include "io/path_text.h"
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
        // Only the first line is read, and a blank one counts as no choice, so an empty file never
        // yields an empty path.
        if (!in || !std::getline(in, line) || line.empty()) return std::nullopt;
        return fs::path(line);
    } catch (const Error&) {
        return std::nullopt;  // no home: nothing was ever remembered
    }
}

void RememberStudioFolder(const fs::path& folder) {
    const fs::path file = ChosenStudioFolderFile();
    try {
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        // create_directories reports through ec instead of throwing, so the error is raised here
        // to be wrapped by the catch below like a failed write.
        if (ec) throw Error(ErrorKind::Io, "'" + PathToUtf8(file.parent_path()) + "': " + ec.message());
        const std::string line = PathToUtf8(folder) + '\n';
        WriteFileReplacing(file, std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()));
    } catch (const Error& e) {
        throw Error(ErrorKind::Io, std::string("cannot remember the studio folder: ") + e.what());
    }
}

}  // namespace pfg::studio
