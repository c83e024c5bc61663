#include "io/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "io/error.h"
#include "io/file_descriptor.h"
#include "io/temp_files.h"
#include "io/test_write_pause.h"

namespace pfg {
namespace {

[[noreturn]] void ThrowCannotCreate(const std::filesystem::path& file, int error) {
    throw Error(ErrorKind::Io, "Cannot create file \"" + DisplayPath(file) + "\". " + std::strerror(error));
}

// Removes the temporary file unless the rename has taken it over.
class PendingFile {
public:
    explicit PendingFile(std::string path) : path_(std::move(path)) {}
    ~PendingFile() {
        if (!committed_) ::unlink(path_.c_str());
    }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    const std::string& Path() const { return path_; }
    void Commit() { committed_ = true; }

private:
    std::string path_;
    bool committed_ = false;
};

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::string DisplayPath(const std::filesystem::path& file) {
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(file, ignored);
    const auto text = (absolute.empty() ? file : absolute).u8string();
    return std::string(text.begin(), text.end());
}

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& file, std::uint64_t maxBytes) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        throw Error(ErrorKind::Io, "Cannot open file \"" + DisplayPath(file) + "\". " + std::strerror(error));
    }
    FileDescriptor handle(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = ::fstat(fd, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        throw Error(ErrorKind::Io, "Cannot open file \"" + DisplayPath(file) + "\". " + std::strerror(error));
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > maxBytes) {
        throw Error(ErrorKind::Limit, DisplayPath(file) + ": file of " + std::to_string(size) +
                                          " bytes exceeds the limit of " + std::to_string(maxBytes) + " bytes");
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            throw Error(ErrorKind::Io, "Cannot read file \"" + DisplayPath(file) + "\". " + std::strerror(error));
        }
        if (n == 0) break;  // the file shrank while we read it: keep what is there
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

void WriteFileReplacing(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
    // A target that exists but may not be written stays as it is, as it would
    // were it opened for writing; the rename alone would not refuse it.
    if (::access(file.c_str(), F_OK) == 0 && ::access(file.c_str(), W_OK) != 0) ThrowCannotCreate(file, errno);
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    RemoveStaleTempFiles(folder);
    std::filesystem::path temp;
    const int fd = CreateLockedTempFile(file, temp);
    if (fd < 0) ThrowCannotCreate(file, errno);
    FileDescriptor handle(fd);
    PendingFile pending(temp.string());
    const TestWritePause pause(file);
    // A temporary file is created private to its owner; a picture is readable by
    // all. Flushed before the rename, so that after a crash the name holds
    // either the old file or the whole new one, never an empty one.
    if (::fchmod(fd, 0644) != 0 || !WriteAll(fd, bytes) || ::fsync(fd) != 0) {
        const int error = errno;
        throw Error(ErrorKind::Io, "Cannot write file \"" + DisplayPath(file) + "\". " + std::strerror(error));
    }
    // Renamed while still open and locked, so that no sweep of leftovers can
    // take it for one; the data is on disk already.
    if (::rename(pending.Path().c_str(), file.c_str()) != 0) ThrowCannotCreate(file, errno);
    pending.Commit();
    SyncFolder(folder);
}

}  // namespace pfg
