#include "io/temp_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>

namespace pfg {
namespace {

constexpr std::size_t kRandomLetters = 8;
constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::string_view kSuffix = ".tmp";

std::string RandomLetters() {
    static thread_local std::mt19937_64 rng{std::random_device{}() ^ static_cast<std::uint64_t>(::getpid())};
    std::string s(kRandomLetters, 'x');
    for (char& c : s) c = kLetters[rng() % (sizeof(kLetters) - 1)];
    return s;
}

// ".<name>.<8 letters>.tmp" with a non-empty name: the shape our writers give,
// so that a user's own hidden files are never taken for leftovers.
bool IsTempFileName(const std::string& name) {
    constexpr std::size_t kTail = 1 + kRandomLetters + 4;  // ".<letters>.tmp"
    if (name.size() < 2 + kTail || name[0] != '.' || !name.ends_with(kSuffix)) return false;
    const std::size_t dot = name.size() - kTail;
    if (name[dot] != '.') return false;
    for (std::size_t i = dot + 1; i < dot + 1 + kRandomLetters; ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

std::filesystem::path FolderOf(const std::filesystem::path& file) {
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

// Locks a new temporary file. Once this writer holds the lock no sweep can
// remove the file; a sweep that got the lock first has removed it or is about
// to, which shows as a refused lock or a file with no name left. A file system
// without flock support keeps the file unlocked, as it always did.
bool LockedAndLinked(int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return errno != EWOULDBLOCK && errno != EINTR;
    struct stat info {};
    return ::fstat(fd, &info) == 0 && info.st_nlink > 0;
}

}  // namespace

int CreateLockedTempFile(const std::filesystem::path& target, std::filesystem::path& tempPath) {
    const std::filesystem::path folder = FolderOf(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Built by appending: g++ 12 warns falsely (-Wrestrict) on "." + string at -O3.
        std::string name(1, '.');
        name += target.filename().string();
        name += '.';
        name += RandomLetters();
        name += kSuffix;
        tempPath = folder / name;
        const int fd = ::open(tempPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            if (LockedAndLinked(fd)) return fd;
            // A sweep in another thread or process took the new file for a
            // leftover in the moment before the lock and removes it: another name.
            ::close(fd);
            continue;
        }
        if (errno != EEXIST) break;
    }
    const int error = errno;
    tempPath.clear();
    errno = error;
    return -1;
}

void RemoveStaleTempFiles(const std::filesystem::path& folder) noexcept {
    std::error_code ec;
    std::filesystem::directory_iterator entries(folder, ec);
    if (ec) return;
    for (auto it = entries; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (ec) return;
        const std::filesystem::path path = it->path();
        if (!IsTempFileName(path.filename().string())) continue;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(path.c_str());
        ::close(fd);
    }
}

void SyncFolder(const std::filesystem::path& folder) noexcept {
    const std::filesystem::path where = folder.empty() ? std::filesystem::path(".") : folder;
    const int fd = ::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace pfg
