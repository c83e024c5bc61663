/*
 * Applies the writer rules: a permission check from stat data and the access call, a polling wait
 * for an exclusive flock on an open descriptor, and the message for a wait that ran out.
 */
#include "io/file_write_lock.h"

#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace pfg {

int WriteRefusal(const std::filesystem::path& file, const struct stat& status) {
    if (S_ISDIR(status.st_mode)) return EISDIR;
    if ((status.st_mode & 0222) == 0 || ::access(file.c_str(), W_OK) != 0) return EACCES;
    return 0;
}

int LockForWriting(int fd, std::chrono::milliseconds wait) {
    const auto giveUp = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
        if (errno != EWOULDBLOCK && errno != EINTR) return errno;
        // A zero wait tries the lock once and gives up; otherwise it sleeps at most 50 ms between
        // tries.
        if (std::chrono::steady_clock::now() >= giveUp) return EWOULDBLOCK;
        std::this_thread::sleep_for(std::min(std::chrono::milliseconds(50), wait));
    }
}

std::string HeldElsewhere(std::chrono::milliseconds wait) {
    // Whole seconds show as seconds: 30000 gives "30 s", while 1500 gives "1500 ms".
    const std::string waited = wait.count() % 1000 == 0 ? std::to_string(wait.count() / 1000) + " s"
                                                        : std::to_string(wait.count()) + " ms";
    return "Another program holds the file (waited " + waited + ")";
}

}  // namespace pfg
