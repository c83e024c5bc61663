#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace pfg {

// lead + CR + path + CR + reason, the shape of "Cannot read template file:"
// messages. Errors already begin with the name of their file ("a.psd: file is
// truncated ..."); that prefix is dropped so the message names the file once.
std::string ItemMessage(std::string_view lead, const std::filesystem::path& file, std::string_view reason);

// The reason without a leading "<file>: " that names this file (as given,
// made absolute, or by its name alone).
std::string_view ReasonWithoutFile(std::string_view reason, const std::filesystem::path& file);

}  // namespace pfg
