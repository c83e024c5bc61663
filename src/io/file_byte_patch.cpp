#include "io/file_byte_patch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "io/error.h"
#include "io/file_bytes.h"
#include "io/file_descriptor.h"
#include "io/file_write_lock.h"
#include "io/test_write_pause.h"

namespace pfg {
namespace {

[[noreturn]] void ThrowCannotWrite(const std::filesystem::path& file, int error) {
    throw Error(ErrorKind::Io, "Cannot write file \"" + DisplayPath(file) + "\". " + std::strerror(error));
}

// Opens the file for writing with the lock every writer of it takes.
FileDescriptor OpenLocked(const std::filesystem::path& file, std::chrono::milliseconds lockWait) {
    struct stat status{};
    if (::stat(file.c_str(), &status) != 0) ThrowCannotWrite(file, errno);
    if (const int refusal = WriteRefusal(file, status); refusal != 0) ThrowCannotWrite(file, refusal);
    FileDescriptor fd(::open(file.c_str(), O_RDWR | O_CLOEXEC));
    if (fd.Get() < 0) ThrowCannotWrite(file, errno);
    if (const int refusal = LockForWriting(fd.Get(), lockWait); refusal == EWOULDBLOCK) {
        throw Error(ErrorKind::Io, "Cannot write file \"" + DisplayPath(file) + "\". " + HeldElsewhere(lockWait));
    } else if (refusal != 0) {
        ThrowCannotWrite(file, refusal);
    }
    return fd;
}

// -1 when the byte cannot be read (beyond the end, or a read error).
int ByteAt(int fd, std::uint64_t offset) {
    std::uint8_t byte = 0;
    ssize_t n = 0;
    do {
        n = ::pread(fd, &byte, 1, static_cast<off_t>(offset));
    } while (n < 0 && errno == EINTR);
    return n == 1 ? byte : -1;
}

// What makes the open file another version than the one expected; empty when
// it is the same.
std::string Difference(int fd, const FileIdentity& expected, std::span<const BytePatch> patches) {
    struct stat status{};
    if (::fstat(fd, &status) != 0) return std::string("it cannot be examined: ") + std::strerror(errno);
    std::string change = expected.ChangeTo(FileIdentity::FromStatus(status));
    if (!change.empty()) return change;
    for (const BytePatch& patch : patches) {
        const int now = ByteAt(fd, patch.offset);
        if (now != patch.before) {
            return "the byte at offset " + std::to_string(patch.offset) + " is no longer " +
                   std::to_string(patch.before);
        }
    }
    return {};
}

bool HoldsEveryNewByte(int fd, std::span<const BytePatch> patches) {
    for (const BytePatch& patch : patches) {
        if (ByteAt(fd, patch.offset) != patch.after) return false;
    }
    return true;
}

void WriteByte(const std::filesystem::path& file, int fd, const BytePatch& patch) {
    ssize_t n = 0;
    do {
        n = ::pwrite(fd, &patch.after, 1, static_cast<off_t>(patch.offset));
    } while (n < 0 && errno == EINTR);
    if (n != 1) ThrowCannotWrite(file, n < 0 ? errno : EIO);
}

}  // namespace

std::optional<std::string> PatchFileBytes(const std::filesystem::path& file, const FileIdentity& expected,
                                          std::span<const BytePatch> patches,
                                          const std::function<void(std::size_t)>& written,
                                          std::chrono::milliseconds lockWait) {
    const FileDescriptor fd = OpenLocked(file, lockWait);
    if (std::string change = Difference(fd.Get(), expected, patches); !change.empty()) {
        // Another writer put the same bytes there already (two runs over one
        // folder): nothing is left to do, and nothing is written either way.
        if (HoldsEveryNewByte(fd.Get(), patches)) return std::nullopt;
        return change;
    }
    for (std::size_t i = 0; i < patches.size(); ++i) {
        {
            const TestWritePause pause(file);
            WriteByte(file, fd.Get(), patches[i]);
        }
        if (written) written(i + 1);
    }
    if (::fsync(fd.Get()) != 0) ThrowCannotWrite(file, errno);
    return std::nullopt;
}

}  // namespace pfg
