#pragma once

#include <filesystem>
#include <string>

namespace pfg::studio {

// The variable's value, empty when it is unset.
std::string EnvironmentText(const char* name);

// HOME, or the home the password database gives the user when HOME is unset.
std::string UserHome();

// An XDG base folder: the variable's value when it is an absolute path (a
// relative one is invalid and ignored), else `fallback` under the user's home.
// Throws Error(Io) when neither is known.
std::filesystem::path XdgBaseFolder(const char* variable, const std::string& value, const std::string& userHome,
                                    const std::filesystem::path& fallback);

}  // namespace pfg::studio
