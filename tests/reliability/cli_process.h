#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace pfg::test {

// plateforge-cli started with fork and exec, stdout discarded and stderr kept
// in a file, so a test can wait for it or kill it part way.
class CliProcess {
public:
    CliProcess(const std::vector<std::string>& args, const std::filesystem::path& stderrFile);
    ~CliProcess();
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    // The exit status, or -signal when a signal ended it.
    int Wait();
    void Kill(int signal);

private:
    pid_t pid_ = -1;
    int status_ = 0;
};

struct CliResult {
    int status;
    std::string err;
};

// Runs plateforge-cli to its end.
CliResult RunCli(const std::vector<std::string>& args, const std::filesystem::path& scratchFolder);

}  // namespace pfg::test
