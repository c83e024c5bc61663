#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "io/file_identity.h"
#include "io/file_write_lock.h"

namespace pfg {

struct BytePatch {
    std::uint64_t offset = 0;
    std::uint8_t before = 0;  // what the file held when it was read
    std::uint8_t after = 0;
};

// Changes single bytes of an existing file where they stand, so that the file
// keeps its inode, length, owner, permissions, hard links and extended
// attributes. Under the writers' lock (file_write_lock.h) it first checks that
// the file is still the version `expected` and holds every `before` byte;
// otherwise nothing is written and the result says, in words, what changed,
// unless the file already holds every `after` byte (another writer did the
// same change), which needs nothing.
// Each byte then goes to its place with a positioned write, and all of them
// reach the disk before the call returns. A process killed in between leaves
// every byte either old or new, never anything else.
// `written` hears the number of bytes written so far after each one.
// Raises ErrorKind::Io "Cannot write file \"<path>\". <reason>" when the file
// is read-only, still held by another writer after `lockWait`, or a write or
// the flush fails.
std::optional<std::string> PatchFileBytes(const std::filesystem::path& file, const FileIdentity& expected,
                                          std::span<const BytePatch> patches,
                                          const std::function<void(std::size_t)>& written = {},
                                          std::chrono::milliseconds lockWait = kWriterLockWait);

}  // namespace pfg
