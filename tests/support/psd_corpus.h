#pragma once

#include <cstdlib>
#include <filesystem>

namespace pfg::test {

#ifdef PLATEFORGE_SOURCE_DIR
// The shared corpus of real PSD files, or the folder PLATEFORGE_PSD_CORPUS
// names; tests that use it skip when it holds no MANIFEST.md.
inline std::filesystem::path PsdCorpusFolder() {
    if (const char* env = std::getenv("PLATEFORGE_PSD_CORPUS"); env && *env) return env;
    return std::filesystem::path(PLATEFORGE_SOURCE_DIR) / ".." / "shared" / "fixtures" / "psd-corpus";
}
#endif

}  // namespace pfg::test
