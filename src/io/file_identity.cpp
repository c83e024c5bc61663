/*
 * Records a file's device, inode, size and modification time, from a path or from a stat result,
 * so that a later examination can tell whether it is still the same version; ChangeTo puts the
 * first difference into words.
 */
#include "io/file_identity.h"

#include <cerrno>
#include <cstring>

#include "io/error.h"
#include "io/file_bytes.h"

namespace pfg {

FileIdentity FileIdentity::Of(const std::filesystem::path& file) {
    struct stat status{};
    if (::stat(file.c_str(), &status) != 0) {
        throw Error(ErrorKind::Io, DisplayPath(file) + ": cannot examine the file: " + std::strerror(errno));
    }
    return FromStatus(status);
}

FileIdentity FileIdentity::FromStatus(const struct stat& status) {
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
                        static_cast<std::uint64_t>(status.st_size), static_cast<std::int64_t>(status.st_mtim.tv_sec),
                        static_cast<std::int64_t>(status.st_mtim.tv_nsec)};
}

std::string FileIdentity::ChangeTo(const FileIdentity& now) const {
    // Checked in this order, so only one reason is given: a file renamed over the old one reports
    // a new inode even if its size changed too.
    if (now.device != device || now.inode != inode) return "another file has taken its place";
    if (now.sizeBytes != sizeBytes) {
        return "its size went from " + std::to_string(sizeBytes) + " to " + std::to_string(now.sizeBytes) + " bytes";
    }
    if (now.modifiedSec != modifiedSec || now.modifiedNsec != modifiedNsec) return "it was modified again";
    return {};
}

}  // namespace pfg
