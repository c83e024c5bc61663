#pragma once

#include <string>

namespace pfg::test {

// Runs a shell command and returns what it wrote to stdout; status, when
// given, receives pclose's result (0 for a clean exit).
std::string RunCommand(const std::string& command, int* status = nullptr);

// Whether the command runs and exits with 0, its output discarded.
bool ToolWorks(const std::string& command);

}  // namespace pfg::test
