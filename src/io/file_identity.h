#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace pfg {

// One version of a file on disk, as far as the system tells without reading
// it. Saving the file again, in place or by replacing it with a new one,
// changes at least one of these.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t sizeBytes = 0;
    std::int64_t modifiedSec = 0;
    std::int64_t modifiedNsec = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;

    // Raises ErrorKind::Io naming the file and the system's reason.
    static FileIdentity Of(const std::filesystem::path& file);
    static FileIdentity FromStatus(const struct stat& status);

    // What tells `now` from this version, in words for a message; empty when
    // nothing does.
    std::string ChangeTo(const FileIdentity& now) const;
};

}  // namespace pfg
