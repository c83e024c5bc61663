/*
 * Runs a program through the shell for the tests and collects its exit status and stderr. It also
 * reads single files and whole file trees as raw bytes for comparison.
 */
#include "support/cli_run.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace pfg::test {

// Single quotes make the shell treat spaces and most special characters in the path literally.
std::string Quote(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

std::string ReadFileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

CliRun RunProgram(const std::filesystem::path& program, const std::filesystem::path& scratchFolder,
                  const std::string& args) {
    const std::filesystem::path errFile = scratchFolder / "cli-stderr.txt";
    // std::system returns only a status, so stderr is redirected to a file and read back. Standard
    // input comes from /dev/null so nothing waits on a prompt.
    const std::string command = Quote(program) + " " + args + " 2>" + Quote(errFile) + " >/dev/null </dev/null";
    const int raw = std::system(command.c_str());
    // When a signal ends the shell WIFEXITED is false, and the status becomes -1.
    CliRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFileBytes(errFile)};
    std::error_code ignored;
    // Removal errors are ignored, so a missing stderr file does not fail the run.
    std::filesystem::remove(errFile, ignored);
    return run;
}

std::map<std::filesystem::path, std::string> ReadTree(const std::filesystem::path& root) {
    std::map<std::filesystem::path, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) files[std::filesystem::relative(entry.path(), root)] = ReadFileBytes(entry.path());
    }
    return files;
}

}  // namespace pfg::test
