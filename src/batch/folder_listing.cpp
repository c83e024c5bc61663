/*
 * Lists the regular files of one folder whose names end in a given extension in any letter case,
 * and returns their bare names in a stable case-blind order. ListFiles does the shared work: it
 * checks the folder, walks it once and sorts the kept names. Each public lister supplies only the
 * rule for which names to keep. Any failure to open or walk the folder is thrown as an Io error
 * naming the folder.
 */
#include "batch/folder_listing.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "io/error.h"

namespace pfg {

namespace {

// The cast to unsigned char keeps std::tolower defined for bytes above 127, which a plain char may
// hold as negative.
char LowerAscii(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return LowerAscii(x) == LowerAscii(y);
           });
}

// The name must be strictly longer than the extension, so a file called just ".psd" is not kept.
bool HasExtension(const std::string& name, std::string_view extension) {
    return name.size() > extension.size() &&
           EqualsIgnoringCase(std::string_view(name).substr(name.size() - extension.size()), extension);
}

// Case-blind order; names that differ only in case fall back to byte order so
// the list is the same on every run.
bool LessIgnoringCase(const std::string& a, const std::string& b) {
    const bool less = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return LowerAscii(x) < LowerAscii(y);
    });
    if (less) return true;
    // Names equal ignoring case are neither less, so byte order breaks the tie: "A.psd" ('A' is
    // 65) sorts before "a.psd" ('a' is 97).
    if (EqualsIgnoringCase(a, b)) return a < b;
    return false;
}

template <typename Keep>
std::vector<std::string> ListFiles(const std::filesystem::path& folder, Keep keep) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        throw Error(ErrorKind::Io, "cannot list folder '" + folder.string() + "': " +
                                       (ec ? ec.message() : std::string("no such folder")));
    }
    std::vector<std::string> names;
    std::filesystem::directory_iterator it(folder, ec);
    // A failed step ends the walk and leaves ec set for the throw after the loop, while an entry
    // whose type cannot be read is only skipped.
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::error_code typeEc;
        // is_regular_file follows links, so a link counts as the file it points to.
        if (!it->is_regular_file(typeEc)) continue;
        std::string name = it->path().filename().string();
        if (keep(name)) names.push_back(std::move(name));
    }
    if (ec) throw Error(ErrorKind::Io, "cannot list folder '" + folder.string() + "': " + ec.message());
    std::sort(names.begin(), names.end(), LessIgnoringCase);
    return names;
}

}  // namespace

std::vector<std::string> ListTemplateFiles(const std::filesystem::path& folder) {
    return ListFiles(folder, [](const std::string& name) { return name[0] != '.' && HasExtension(name, ".psd"); });
}

std::vector<std::string> ListPictureFiles(const std::filesystem::path& folder) {
    return ListFiles(folder, [](const std::string& name) { return HasExtension(name, ".jpg"); });
}

}  // namespace pfg
