#pragma once

#include <optional>
#include <ostream>
#include <string_view>

namespace pfg::studio {

// The version of the install, the one CMake's project() gives; every program
// of the install prints it for --version and in its About text.
const char* ProgramVersion();

// For the window programs, which take no other arguments: `--version` and
// `--help` as the only argument are answered on `out` before any window, and
// so any display, is needed. Returns the exit status when one was answered.
std::optional<int> AnswerInfoOption(int argc, char** argv, std::string_view program, std::string_view help,
                                    std::ostream& out);

}  // namespace pfg::studio
