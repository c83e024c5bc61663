#pragma once

#include <string>
#include <vector>

namespace pfg::cli {

// Exit statuses shared by every subcommand.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

struct CliCommand {
    std::string name;
    std::string summary;  // one line for the command list
    std::string usage;    // the full --help text
    int (*run)(const std::vector<std::string>& args);
};

// Each subcommand's file registers itself with a static CommandRegistrar, so
// adding a command never touches the dispatcher.
std::vector<CliCommand>& Commands();

struct CommandRegistrar {
    explicit CommandRegistrar(CliCommand command) { Commands().push_back(std::move(command)); }
};

// True when args hold -h or --help; the caller then prints its usage.
bool WantsHelp(const std::vector<std::string>& args);

}  // namespace pfg::cli
