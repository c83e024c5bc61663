/*
 * Entry point of the command-line tool. It handles no arguments, --version and the help forms
 * itself, then passes the rest of the arguments to the command whose name matches the first one.
 * Commands add themselves through static registrars in their own files. Commands() keeps them in a
 * function-local static, so the vector exists whenever the first registrar touches it. Exceptions
 * escaping a command are turned into an error line and the failure exit status.
 */
#include <algorithm>
#include <exception>
#include <iostream>

#include "cli/cli_command.h"
#include "studio/program_version.h"

namespace pfg::cli {

std::vector<CliCommand>& Commands() {
    static std::vector<CliCommand> commands;
    return commands;
}

bool WantsHelp(const std::vector<std::string>& args) {
    return std::any_of(args.begin(), args.end(), [](const std::string& a) { return a == "-h" || a == "--help"; });
}

namespace {

void PrintCommandList(std::ostream& out) {
    out << "usage: plateforge-cli COMMAND [ARGS...]\n\n"
           "Prepares photo-album page templates and spreads without a window.\n\ncommands:\n";
    // Sorts a copy, so the order of the registry itself is left unchanged.
    auto commands = Commands();
    std::sort(commands.begin(), commands.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    // Pads each name to a 16-column field: 16 minus the length, capped so that at least one space
    // remains. "inspect" (7 characters) gets 9 spaces; a name of 15 or more characters gets 1.
    for (const auto& c : commands) out << "  " << c.name << std::string(16 - std::min<std::size_t>(15, c.name.size()), ' ') << c.summary << "\n";
    out << "\nRun 'plateforge-cli COMMAND --help' for the options of a command, and\n"
           "'plateforge-cli --version' for the version.\n";
}

}  // namespace
}  // namespace pfg::cli

int main(int argc, char** argv) {
    using namespace pfg::cli;
    std::vector<std::string> args(argv + 1, argv + argc);
    // With no arguments the command list goes to stderr with the usage status, while an explicit
    // help request prints it to stdout with success.
    if (args.empty()) {
        PrintCommandList(std::cerr);
        return kExitUsage;
    }
    if (args[0] == "--version") {
        std::cout << "plateforge-cli " << pfg::studio::ProgramVersion() << "\n";
        return kExitOk;
    }
    if (args[0] == "-h" || args[0] == "--help" || args[0] == "help") {
        PrintCommandList(std::cout);
        return kExitOk;
    }
    for (const auto& command : Commands()) {
        if (command.name != args[0]) continue;
        std::vector<std::string> rest(args.begin() + 1, args.end());
        // A help flag anywhere among the command's arguments wins over running it, so "inspect
        // a.psd --help" prints the usage.
        if (WantsHelp(rest)) {
            std::cout << command.usage;
            return kExitOk;
        }
        try {
            return command.run(rest);
        } catch (const std::exception& e) {
            std::cerr << "plateforge-cli " << command.name << ": " << e.what() << "\n";
            return kExitFailed;
        }
    }
    // Reached when no registered name matched the first argument.
    std::cerr << "plateforge-cli: unknown command '" << args[0] << "'\n\n";
    PrintCommandList(std::cerr);
    return kExitUsage;
}
