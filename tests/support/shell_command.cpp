/*
 * Runs shell commands through popen for tests and reads their stdout in 64 KiB blocks until the
 * end. ToolWorks discards all output and checks that pclose reports 0.
 */
#include "support/shell_command.h"

#include <cstdio>
#include <memory>

namespace pfg::test {

std::string RunCommand(const std::string& command, int* status) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    // If popen fails, the output is empty and status is left alone, so ToolWorks keeps its -1 and
    // returns false.
    if (!pipe) return out;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
    const int rc = ::pclose(pipe.release());
    if (status) *status = rc;
    return out;
}

bool ToolWorks(const std::string& command) {
    int status = -1;
    RunCommand(command + " >/dev/null 2>&1", &status);
    return status == 0;
}

}  // namespace pfg::test
