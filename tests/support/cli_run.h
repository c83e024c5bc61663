#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace pfg::test {

struct CliRun {
    int status = -1;  // the exit status, -1 when the program did not exit normally
    std::string err;  // everything written to stderr
};

// The path in single quotes, for a shell command line.
std::string Quote(const std::filesystem::path& path);

// Runs `program args` through the shell with no standard input and stdout
// discarded; stderr goes through a file in scratchFolder, removed afterwards.
CliRun RunProgram(const std::filesystem::path& program, const std::filesystem::path& scratchFolder,
                  const std::string& args);

std::string ReadFileBytes(const std::filesystem::path& file);

// Every regular file below root with its bytes, keyed by its path relative to root.
std::map<std::filesystem::path, std::string> ReadTree(const std::filesystem::path& root);

#ifdef PLATEFORGE_CLI_PATH
inline CliRun RunCli(const std::filesystem::path& scratchFolder, const std::string& args) {
    return RunProgram(PLATEFORGE_CLI_PATH, scratchFolder, args);
}
#endif

}  // namespace pfg::test
