/*
 * Starts plateforge-cli as a child process with stdin and stdout on /dev/null and stderr in a
 * given file, and reaps it. Wait blocks on waitpid once, stores the status and clears pid_, so
 * later calls and the destructor return the stored result. The destructor kills and reaps a child
 * that is still running. RunCli waits for the end, then reads the stderr file.
 */
#include "cli_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "reliability_documents.h"

namespace pfg::test {

CliProcess::CliProcess(const std::vector<std::string>& args, const std::filesystem::path& stderrFile) {
    // Everything the child needs is prepared before fork: after it only
    // async-signal-safe calls are allowed.
    std::vector<std::string> all{PLATEFORGE_CLI_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of `all`, so `all` must stay unchanged until execv.
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string errPath = stderrFile.string();
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = ::open("/dev/null", O_RDWR);
        // Exit code 127 means the child could not open its files or exec failed.
        if (err < 0 || null < 0) ::_exit(127);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(err, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
}

CliProcess::~CliProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        Wait();
    }
}

int CliProcess::Wait() {
    if (pid_ > 0) {
        ::waitpid(pid_, &status_, 0);
        pid_ = -1;
    }
    // A child that calls exit(3) gives 3; one ended by SIGKILL gives -SIGKILL.
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -WTERMSIG(status_);
}

void CliProcess::Kill(int signal) {
    if (pid_ > 0) ::kill(pid_, signal);
}

CliResult RunCli(const std::vector<std::string>& args, const std::filesystem::path& scratchFolder) {
    const std::filesystem::path errFile = scratchFolder / "cli-stderr.txt";
    CliProcess process(args, errFile);
    const int status = process.Wait();
    // The file is read only after Wait, once the child can no longer write to it.
    const Bytes err = ReadBytes(errFile);
    return {status, std::string(err.begin(), err.end())};
}

}  // namespace pfg::test
