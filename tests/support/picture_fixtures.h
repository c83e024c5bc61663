#pragma once

#include <filesystem>

#include "document/rgb_color.h"

namespace pfg::test {

// A one-colour JPEG photo or background, its folders made as needed.
void WriteSolidJpeg(const std::filesystem::path& file, int widthPx, int heightPx, RgbColor color);

}  // namespace pfg::test
