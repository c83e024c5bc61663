/*
 * Reads whole files under a size limit, replaces files whole through AtomicFileWriter, and gives
 * the absolute file names that error messages show. ReadFileBytes checks that the open file is
 * regular and within maxBytes before reading it in a loop that retries interrupted reads.
 */
#include "io/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "io/atomic_file_writer.h"
#include "io/error.h"
#include "io/file_descriptor.h"
#include "io/path_text.h"
#include "io/test_write_pause.h"

namespace pfg {

std::string DisplayPath(const std::filesystem::path& file) {
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(file, ignored);
    // absolute() leaves the path empty when it fails, so the name is then shown as given.
    return PathToUtf8(absolute.empty() ? file : absolute);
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
        // fstat runs again to tell which case failed: its own error, a folder (EISDIR) or another
        // non-regular file (EINVAL).
        const int error = ::fstat(fd, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        throw Error(ErrorKind::Io, "Cannot open file \"" + DisplayPath(file) + "\". " + std::strerror(error));
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > maxBytes) {
        throw Error(ErrorKind::Limit, DisplayPath(file) + ": file of " + std::to_string(size) +
                                          " bytes exceeds the limit of " + std::to_string(maxBytes) + " bytes");
    }
    // Sized from fstat's length, so a file that grows during the read yields only that many bytes;
    // one that shrinks is cut at its end by the resize below.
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
    AtomicFileWriter writer(file);
    const TestWritePause pause(file);
    writer.Stream().Write(bytes);
    writer.Commit();
}

}  // namespace pfg
