#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>

#include "document/layer_image.h"

namespace pfg::demo {

// Makes each of the folders below dir; raises ErrorKind::Io naming the one that failed.
void MakeFolders(const std::filesystem::path& dir, std::initializer_list<const char*> folders);

// Writes the image as a JPEG file of the given quality, replacing the file.
void WriteJpegFile(const LayerImage& image, const std::filesystem::path& file, int quality);

// "landscape_07.jpg"
std::string NumberedJpegName(const std::string& stem, int number);

}  // namespace pfg::demo
