#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "io/file_write_lock.h"
#include "io/output_stream.h"

namespace pfg {

// Replaces a file only once its new content is completely written: the data
// goes to a new file in the same folder, which Commit flushes to disk and
// renames over the target. Until then, and on every failure, the old file is
// untouched; an uncommitted writer removes its temporary file. The target is
// held with an exclusive advisory lock for the whole save (a writer waits a
// while for another save of the same file to finish), and the new file
// keeps the old one's permission bits (a new name gets 0666 less the umask).
// A symbolic link is followed: the file it names is replaced, the link stays.
// Every file the programs write goes through here.
class AtomicFileWriter {
public:
    // Raises "Cannot create file \"<full path>\". <reason>" when the target is
    // read-only, still locked by another program after the wait, a folder, or
    // its folder refuses a new file.
    static constexpr std::chrono::milliseconds kLockWait = kWriterLockWait;

    explicit AtomicFileWriter(const std::filesystem::path& target, std::chrono::milliseconds lockWait = kLockWait);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    OutputStream& Stream() { return *stream_; }
    void Commit();

    const std::string& DisplayName() const { return displayName_; }
    const std::filesystem::path& TempPath() const { return temp_; }

private:
    void CheckTarget(std::chrono::milliseconds lockWait);
    void CreateTemp();
    void Discard() noexcept;

    std::string displayName_;      // the fully expanded name given, for messages
    std::filesystem::path target_;  // the file actually replaced (symlinks followed)
    std::filesystem::path temp_;
    int fd_ = -1;
    int lockFd_ = -1;
    bool hadTarget_ = false;
    unsigned oldMode_ = 0;
    unsigned oldUid_ = 0;
    unsigned oldGid_ = 0;
    std::unique_ptr<FileOutputStream> stream_;
    bool committed_ = false;
};

}  // namespace pfg
