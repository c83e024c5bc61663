#include "io/atomic_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "io/error.h"
#include "io/file_write_lock.h"
#include "io/path_text.h"
#include "io/temp_files.h"

namespace pfg {

namespace {

[[noreturn]] void ThrowCannotCreate(const std::string& name, int errorNumber) {
    throw Error(ErrorKind::Io, "Cannot create file \"" + name + "\". " + std::strerror(errorNumber));
}

std::string ExpandedName(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(file, ec);
    return PathToUtf8((ec ? file : full).lexically_normal());
}

std::filesystem::path RealTarget(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(file, ec)) return file;
    std::filesystem::path real = std::filesystem::canonical(file, ec);
    return ec ? file : real;
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(const std::filesystem::path& target, std::chrono::milliseconds lockWait)
    : displayName_(ExpandedName(target)), target_(RealTarget(std::filesystem::path(displayName_))) {
    CheckTarget(lockWait);
    // Leftovers of killed runs go whenever a file is written into their
    // folder; those still locked by a live writer stay.
    RemoveStaleTempFiles(target_.parent_path());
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

void AtomicFileWriter::CheckTarget(std::chrono::milliseconds lockWait) {
    struct stat st{};
    if (::stat(target_.c_str(), &st) != 0) {
        if (errno == ENOENT) return;  // a new file; the folder is checked when the temporary file is made
        ThrowCannotCreate(displayName_, errno);
    }
    if (const int refusal = WriteRefusal(target_, st); refusal != 0) ThrowCannotCreate(displayName_, refusal);
    hadTarget_ = true;
    oldMode_ = st.st_mode & 07777;
    oldUid_ = st.st_uid;
    oldGid_ = st.st_gid;
    lockFd_ = ::open(target_.c_str(), O_RDONLY | O_CLOEXEC);
    if (const int err = lockFd_ >= 0 ? LockForWriting(lockFd_, lockWait) : 0; err != 0) {
        ::close(lockFd_);
        lockFd_ = -1;
        if (err == EWOULDBLOCK) {
            throw Error(ErrorKind::Io, "Cannot create file \"" + displayName_ + "\". " + HeldElsewhere(lockWait));
        }
        ThrowCannotCreate(displayName_, err);
    }
}

void AtomicFileWriter::CreateTemp() {
    fd_ = CreateLockedTempFile(target_, temp_);
    if (fd_ < 0) ThrowCannotCreate(displayName_, errno);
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
    // Renamed while still open and locked, so that no sweep of leftovers can
    // take it for one; the data is on disk already, so closing cannot lose it.
    if (::rename(temp_.c_str(), target_.c_str()) != 0) ThrowCannotCreate(displayName_, errno);
    committed_ = true;
    stream_.reset();
    ::close(fd_);
    fd_ = -1;
    SyncFolder(target_.parent_path());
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
