/*
 * Pauses around a write only when the delay variable is set, announcing the start and end on
 * stderr. A constructed object pauses before the write, and its destructor pauses after it.
 */
#include "io/test_write_pause.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace pfg {
namespace {

std::chrono::milliseconds Delay() {
    // Read once per process; later changes to the environment are not seen.
    static const std::chrono::milliseconds delay = [] {
        const char* text = std::getenv("PLATEFORGE_TEST_WRITE_DELAY_MS");
        const long ms = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
        // An unparsable, negative or zero value, or one above 60000 ms, means no pause.
        return std::chrono::milliseconds(ms > 0 && ms <= 60000 ? ms : 0);
    }();
    return delay;
}

// One write(2) per line: a kill cannot leave half an announcement buffered.
void Announce(const std::string& line) {
    const ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;
}

}  // namespace

TestWritePause::TestWritePause(const std::filesystem::path& file) {
    if (Delay().count() == 0) return;
    file_ = file.string();
    Announce("plateforge-test: write begins " + file_ + "\n");
    std::this_thread::sleep_for(Delay());
}

TestWritePause::~TestWritePause() {
    // An empty file_ marks an object that paused nothing, so its destructor neither sleeps nor
    // announces.
    if (file_.empty()) return;
    std::this_thread::sleep_for(Delay());
    Announce("plateforge-test: write ends " + file_ + "\n");
}

}  // namespace pfg
