/*
 * Converts between paths and UTF-8 strings by copying the bytes of the path's u8string form
 * unchanged in each direction.
 */
#include "io/path_text.h"

namespace pfg {

std::string PathToUtf8(const std::filesystem::path& file) {
    const std::u8string text = file.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path PathFromUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace pfg
