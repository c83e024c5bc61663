#pragma once

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace pfg {

// The rules every writer of an existing template follows, a whole rewrite and
// a change in place alike, so that a read-only file is refused the same way
// and two writers of one file never run at the same time.

// Another save of the same file (a second run over the same folder) holds the
// lock for as long as it writes, seconds for a large template: wait for it
// rather than fail, but not forever.
constexpr std::chrono::milliseconds kWriterLockWait{30000};

// 0 when the file may be written, otherwise the errno to report. A file
// without any write bit is read-only even for root, whom the system's own
// access check would let pass.
int WriteRefusal(const std::filesystem::path& file, const struct stat& status);

// Takes the exclusive advisory lock on an open descriptor of the file,
// waiting up to `wait` while another writer holds it: 0, or the errno of the
// refusal (EWOULDBLOCK when it is still held after the wait). The lock lasts
// until the descriptor is closed.
int LockForWriting(int fd, std::chrono::milliseconds wait);

// The reason for a lock still held after the wait: "Another program holds the
// file (waited 30 s)".
std::string HeldElsewhere(std::chrono::milliseconds wait);

}  // namespace pfg
