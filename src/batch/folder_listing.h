#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pfg {

// The one folder-listing rule of the system, used by every list of templates,
// sample photos and backgrounds.
//
// Templates (ListTemplateFiles): regular files matching "*.psd" in any letter
// case, not hidden (no leading dot), sorted by name ignoring case.
// Pictures (ListPictureFiles): regular files matching "*.jpg" in any case. The
// original lists kept files carrying the read-only, hidden or archive
// attribute; a file system without those attributes treats every regular file
// as carrying "archive", so every such file counts. Sorted by name ignoring case.
//
// Both return bare file names. A folder that does not exist raises
// ErrorKind::Io naming the folder; an existing empty folder gives an empty list.
std::vector<std::string> ListTemplateFiles(const std::filesystem::path& folder);
std::vector<std::string> ListPictureFiles(const std::filesystem::path& folder);

}  // namespace pfg
