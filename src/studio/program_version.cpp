#include "studio/program_version.h"

namespace pfg::studio {

// Defined for this file alone, so that a new version rebuilds one file.
const char* ProgramVersion() { return PLATEFORGE_VERSION; }

std::optional<int> AnswerInfoOption(int argc, char** argv, std::string_view program, std::string_view help,
                                    std::ostream& out) {
    if (argc != 2) return std::nullopt;
    const std::string_view arg = argv[1];
    if (arg == "--version") {
        out << program << ' ' << ProgramVersion() << '\n';
        return 0;
    }
    if (arg == "--help" || arg == "-h") {
        out << "usage: " << program << " [--version | --help]\n\n" << help;
        return 0;
    }
    return std::nullopt;
}

}  // namespace pfg::studio
