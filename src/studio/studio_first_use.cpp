#include "studio/studio_first_use.h"

#include <unistd.h>

#include <string>
#include <system_error>

#include "io/error.h"

namespace pfg::studio {

namespace fs = std::filesystem;

namespace {

// Output holds what the batches made; an install has nothing to hand on there.
const std::vector<fs::path>& ShippedSubfolders() {
    static const std::vector<fs::path> folders{"Photos", "Background", "Data", "Styles"};
    return folders;
}

bool IsAbsentOrEmpty(const fs::path& folder) {
    std::error_code ec;
    if (!fs::exists(folder, ec)) return true;
    return fs::is_directory(folder, ec) && fs::is_empty(folder, ec);
}

void MakeFolder(const fs::path& folder) {
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return;
    fs::create_directories(folder, ec);
    if (ec) throw Error(ErrorKind::Io, "cannot create folder '" + folder.string() + "': " + ec.message());
}

// Copies into `target`; messages name the studio, where the files are meant to end.
void CopyShipped(const fs::path& programFolder, const fs::path& target, const fs::path& studio) {
    for (const fs::path& sub : ShippedSubfolders()) {
        std::error_code ec;
        if (programFolder.empty() || !fs::is_directory(programFolder / sub, ec)) continue;
        fs::copy(programFolder / sub, target / sub, fs::copy_options::recursive | fs::copy_options::skip_existing,
                 ec);
        if (ec) {
            throw Error(ErrorKind::Io, "cannot copy '" + (programFolder / sub).string() + "' to '" +
                                           (studio / sub).string() + "': " + ec.message());
        }
    }
}

// Removes the staging folder unless the set-up got as far as renaming it.
class StagingFolder {
public:
    explicit StagingFolder(const fs::path& studio)
        : path_(studio.parent_path() / ("." + studio.filename().string() + ".setup-" + std::to_string(::getpid()))) {}
    ~StagingFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

}  // namespace

const std::vector<fs::path>& StudioSubfolders() {
    static const std::vector<fs::path> folders{"Photos/Landscape", "Photos/Portrait", "Background",
                                               "Output",           "Data",            "Styles"};
    return folders;
}

void MakeStudioSubfolders(const fs::path& studio) {
    for (const fs::path& sub : StudioSubfolders()) MakeFolder(studio / sub);
}

bool SetUpStudioFolder(const fs::path& studio, const fs::path& programFolder) {
    if (!IsAbsentOrEmpty(studio)) return false;
    std::error_code ec;
    if (fs::exists(studio, ec)) {
        // An empty folder made by the user or a mount point: filled in place.
        MakeStudioSubfolders(studio);
        CopyShipped(programFolder, studio, studio);
        return true;
    }
    MakeFolder(studio.parent_path());
    // Built beside its final place and renamed in one step, so an interrupted
    // first use leaves no half-filled studio that later runs would take as set
    // up, and two programs starting at once cannot mix their copies.
    StagingFolder staging(studio);
    MakeStudioSubfolders(staging.Path());
    CopyShipped(programFolder, staging.Path(), studio);
    fs::rename(staging.Path(), studio, ec);
    if (!ec) return true;
    // Another program set the studio up in the meantime: theirs stays.
    if (!IsAbsentOrEmpty(studio)) return false;
    throw Error(ErrorKind::Io, "cannot create the studio folder '" + studio.string() + "': " + ec.message());
}

}  // namespace pfg::studio
