#pragma once

#include <filesystem>
#include <string>

#include "preparation/tag_placeholders.h"

namespace pfg {

// "<landscape>_<portrait>", decimal without leading zeros: the folder a
// template's preview (or a spread's thumbnail) goes into.
std::string CountFolderName(int landscapeCount, int portraitCount);

// The template's file name with the part after its last "." replaced by
// "jpg"; a name without a "." gets ".jpg" appended.
std::string PreviewFileName(const std::string& templateName);

// installFolder/Output/<L>_<P>
std::filesystem::path CountFolderPath(const std::filesystem::path& installFolder, const PlaceholderCounts& counts);

}  // namespace pfg
