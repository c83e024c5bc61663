#include "cli/console_spread_hooks.h"

#include <algorithm>
#include <string>

namespace pfg::cli {

ConsoleSpreadHooks::ConsoleSpreadHooks(std::ostream& out, std::filesystem::path outputFolder)
    : out_(out), outputFolder_(std::move(outputFolder)) {}

void ConsoleSpreadHooks::SetStatus(std::string_view text) {
    if (!text.empty()) out_ << text << "\n";
}

void ConsoleSpreadHooks::ShowMessage(std::string_view text) {
    // The messages separate their lines with a bare carriage return, which a
    // terminal would print over the first line.
    std::string lines(text);
    std::replace(lines.begin(), lines.end(), '\r', '\n');
    out_ << lines << "\n";
}

std::optional<std::filesystem::path> ConsoleSpreadHooks::AskOutputFolder(const std::filesystem::path&) {
    return outputFolder_;
}

}  // namespace pfg::cli
