#pragma once

#include <QString>
#include <filesystem>
#include <string>
#include <string_view>

#include "io/path_text.h"

namespace pfg {

// The core speaks UTF-8 in std::string and std::filesystem::path; Qt in QString.
inline QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::filesystem::path ToPath(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return PathFromUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

inline QString FromPath(const std::filesystem::path& path) { return FromUtf8(PathToUtf8(path)); }

}  // namespace pfg
