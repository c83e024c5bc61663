#pragma once

#include <filesystem>
#include <vector>

namespace pfg::studio {

// The folders of a studio, relative to it.
const std::vector<std::filesystem::path>& StudioSubfolders();

// Creates whichever of the studio's folders are missing; touches nothing else.
// Throws Error(Io) naming the folder that could not be made.
void MakeStudioSubfolders(const std::filesystem::path& studio);

// The first use of a per-user studio folder: when `studio` does not exist or
// is empty, it is made with every studio folder and a copy of what the
// install ships beside its programs (scripts, sample photos, backgrounds,
// styles; never previews). A studio that holds anything is left as it is, so
// nothing of the user's is ever replaced. Returns true when it set the folder
// up. Throws Error(Io) naming the file or folder that failed; the studio is
// then left as it was.
bool SetUpStudioFolder(const std::filesystem::path& studio, const std::filesystem::path& programFolder);

}  // namespace pfg::studio
