#pragma once

#include <filesystem>
#include <string>

namespace pfg {

// A window around one write that a test can kill a process into. Only when the
// environment sets PLATEFORGE_TEST_WRITE_DELAY_MS (no user has a reason to):
// the window is announced on stderr ("plateforge-test: write begins <file>"),
// waits that many milliseconds, and after the write waits as long again before
// "plateforge-test: write ends <file>". A killed process's stderr then tells whether
// the kill landed inside a write. Otherwise it costs one branch.
class TestWritePause {
public:
    explicit TestWritePause(const std::filesystem::path& file);
    ~TestWritePause();
    TestWritePause(const TestWritePause&) = delete;
    TestWritePause& operator=(const TestWritePause&) = delete;

private:
    std::string file_;  // empty when there is no pause
};

}  // namespace pfg
