#include "psd/atomic_file_writer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "document/error.h"

namespace pfg {

namespace {

[[noreturn]] void ThrowCannotCreate(const std::string& name, int errorNumber) {
    throw Error(ErrorKind::Io, "Cannot create file \"" + name + "\". " + std::strerror(errorNumber));
}

std::string ExpandedName(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(file, ec);
    return (ec ? file : full).lexically_normal().string();
}

std::filesystem::path RealTarget(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(file, ec)) return file;
    std::filesystem::path real = std::filesystem::canonical(file, ec);
    return ec ? file : real;
}

std::string RandomSuffix() {
    static thread_local std::mt19937_64 rng{std::random_device{}() ^ static_cast<std::uint64_t>(::getpid())};
    static constexpr char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string s(8, 'x');
    for (char& c : s) c = kDigits[rng() % (sizeof(kDigits) - 1)];
    return s;
}

// ".<name>." : temporary files sit hidden beside their target and name it.
// Built by appending: g++ 12 warns falsely (-Wrestrict) on "." + string at -O3.
std::string TempPrefix(const std::filesystem::path& target) {
    std::string prefix(1, '.');
    prefix += target.filename().string();
    prefix += '.';
    return prefix;
}

// Temporary files of earlier saves of the same target that were killed
// before they could remove them (SIGKILL, power loss). A live save holds a
// lock on its temporary file, so one that can be locked has no owner left.
// Called with the target locked: no other save of it can be starting.
void RemoveStaleTemps(const std::filesystem::path& target) {
    const std::string prefix = TempPrefix(target);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(target.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix) || !name.ends_with(".tmp") || name.size() != prefix.size() + 8 + 4) continue;
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(entry.path().c_str());
        ::close(fd);
    }
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(const std::filesystem::path& target)
    : displayName_(ExpandedName(target)), target_(RealTarget(std::filesystem::path(displayName_))) {
    CheckTarget();
    try {
        CreateTemp();
        stream_ = std::make_unique<FileOutputStream>(fd_, displayName_);
    } catch (...) {
        Discard();
        throw;
    }
}

AtomicFileWriter::~AtomicFileWriter() {
    if (!committed_) Discard();
}

void AtomicFileWriter::CheckTarget() {
    struct stat st{};
    if (::stat(target_.c_str(), &st) != 0) {
        if (errno == ENOENT) return;  // a new file; the folder is checked when the temporary file is made
        ThrowCannotCreate(displayName_, errno);
    }
    if (S_ISDIR(st.st_mode)) ThrowCannotCreate(displayName_, EISDIR);
    // A file without any write bit is read-only even for root, which would
    // otherwise pass every access check.
    if ((st.st_mode & 0222) == 0 || ::access(target_.c_str(), W_OK) != 0) ThrowCannotCreate(displayName_, EACCES);
    hadTarget_ = true;
    oldMode_ = st.st_mode & 07777;
    oldUid_ = st.st_uid;
    oldGid_ = st.st_gid;
    lockFd_ = ::open(target_.c_str(), O_RDONLY | O_CLOEXEC);
    if (lockFd_ >= 0 && ::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(lockFd_);
        lockFd_ = -1;
        ThrowCannotCreate(displayName_, err);
    }
    if (lockFd_ >= 0) RemoveStaleTemps(target_);
}

void AtomicFileWriter::CreateTemp() {
    const std::filesystem::path folder = target_.parent_path();
    const std::string stem = TempPrefix(target_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_ = folder / (stem + RandomSuffix() + ".tmp");
        // 0666 lets the umask decide, as for any new file; an existing file's bits are copied below.
        fd_ = ::open(temp_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) break;
        if (errno != EEXIST) {
            const int err = errno;
            temp_.clear();
            ThrowCannotCreate(displayName_, err);
        }
    }
    if (fd_ < 0) {
        temp_.clear();
        ThrowCannotCreate(displayName_, EEXIST);
    }
    ::flock(fd_, LOCK_EX | LOCK_NB);
    if (hadTarget_) {
        // Ownership can only be kept by a privileged process; elsewhere it stays the writer's.
        const int chownResult = ::fchown(fd_, oldUid_, oldGid_);
        (void)chownResult;
        if (::fchmod(fd_, oldMode_) != 0) ThrowCannotCreate(displayName_, errno);
    }
}

void AtomicFileWriter::Commit() {
    stream_->Flush();
    if (::fsync(fd_) != 0) {
        throw Error(ErrorKind::Io, "Cannot write file \"" + displayName_ + "\". " + std::strerror(errno));
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        throw Error(ErrorKind::Io, "Cannot write file \"" + displayName_ + "\". " + std::strerror(errno));
    }
    if (::rename(temp_.c_str(), target_.c_str()) != 0) ThrowCannotCreate(displayName_, errno);
    committed_ = true;
    // Make the rename itself durable; a failure here cannot undo it, so it is not reported.
    const int dirFd = ::open(target_.parent_path().empty() ? "." : target_.parent_path().c_str(),
                             O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
}

void AtomicFileWriter::Discard() noexcept {
    stream_.reset();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
}

}  // namespace pfg
