/*
 * Creates a uniquely named folder under the system temp directory with mkdtemp and deletes it,
 * with all of its contents, in the destructor.
 */
#include "support/temp_dir.h"

#include <stdlib.h>

#include <string>
#include <system_error>

namespace pfg::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "plateforge-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the string itself, so pattern then holds the created path;
    // failure throws.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Tests may leave read-only files or folders behind; give the owner access back first.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    // Every error goes into ignored, so cleanup never throws out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace pfg::test
