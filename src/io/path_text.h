#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace pfg {

// Text inside the program is UTF-8; these are the one crossing between it and
// file names, so every message and every stored name spells a path alike.
std::string PathToUtf8(const std::filesystem::path& file);
std::filesystem::path PathFromUtf8(std::string_view text);

}  // namespace pfg
