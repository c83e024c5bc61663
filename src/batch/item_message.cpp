#include "batch/item_message.h"

namespace pfg {

std::string_view ReasonWithoutFile(std::string_view reason, const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    if (name.empty()) return reason;
    // The error may name the file as given, made absolute, or by its name alone.
    const std::size_t at = reason.find(name + ": ");
    if (at == std::string_view::npos) return reason;
    const std::string_view before = reason.substr(0, at);
    if (!before.empty() && before.back() != '/') return reason;
    if (before.find(": ") != std::string_view::npos) return reason;
    return reason.substr(at + name.size() + 2);
}

std::string ItemMessage(std::string_view lead, const std::filesystem::path& file, std::string_view reason) {
    return std::string(lead) + "\r" + file.string() + "\r" + std::string(ReasonWithoutFile(reason, file));
}

}  // namespace pfg
