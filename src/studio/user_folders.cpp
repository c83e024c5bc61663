/*
 * Reads environment variables and the account's home folder for the studio-folder rule, and turns
 * an XDG variable into a base folder. UserHome prefers HOME and falls back to the password
 * database entry of the current user. XdgBaseFolder uses that home as its root when the variable
 * does not give a usable path.
 */
#include "studio/user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "io/error.h"

namespace pfg::studio {

std::string EnvironmentText(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string UserHome() {
    std::string home = EnvironmentText("HOME");
    if (!home.empty()) return home;
    // A service started without HOME still has its account's home.
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "";
}

std::filesystem::path XdgBaseFolder(const char* variable, const std::string& value, const std::string& userHome,
                                    const std::filesystem::path& fallback) {
    // A relative value counts as unset: XDG_DATA_HOME=data gives the user's home joined with
    // fallback, exactly as an empty value would.
    if (!value.empty() && std::filesystem::path(value).is_absolute()) return value;
    if (userHome.empty()) {
        throw Error(ErrorKind::Io, std::string("cannot find the user's folders: neither ") + variable +
                                       " nor HOME is set; give --install-dir or set PLATEFORGE_HOME");
    }
    return std::filesystem::path(userHome) / fallback;
}

}  // namespace pfg::studio
