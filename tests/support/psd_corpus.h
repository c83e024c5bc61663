#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace pfg::test {

#ifdef PLATEFORGE_SOURCE_DIR
// The shared corpus of real PSD files, or the folder PLATEFORGE_PSD_CORPUS
// names; tests that use it skip when it holds no MANIFEST.md.
inline std::filesystem::path PsdCorpusFolder() {
    if (const char* env = std::getenv("PLATEFORGE_PSD_CORPUS"); env && *env) return env;
    return std::filesystem::path(PLATEFORGE_SOURCE_DIR) / ".." / "shared" / "fixtures" / "psd-corpus";
}

inline bool PsdCorpusPresent() { return std::filesystem::exists(PsdCorpusFolder() / "MANIFEST.md"); }
#endif

// The .psd, .psb and .pdd files directly in the folder, sorted by name.
inline std::vector<std::filesystem::path> PsdCorpusDocuments(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const auto ext = entry.path().extension();
        if (entry.is_regular_file() && (ext == ".psd" || ext == ".psb" || ext == ".pdd")) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace pfg::test
