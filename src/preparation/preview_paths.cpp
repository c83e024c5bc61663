/*
 * Names the Output subfolder from a template's landscape and portrait frame counts, and the .jpg
 * preview file inside it.
 */
#include "preparation/preview_paths.h"

namespace pfg {

std::string CountFolderName(int landscapeCount, int portraitCount) {
    return std::to_string(landscapeCount) + "_" + std::to_string(portraitCount);
}

std::string PreviewFileName(const std::string& templateName) {
    // Only the last dot counts, so "page.v2.psd" gives "page.v2.jpg".
    const auto dot = templateName.rfind('.');
    if (dot == std::string::npos) return templateName + ".jpg";
    return templateName.substr(0, dot) + ".jpg";
}

std::filesystem::path CountFolderPath(const std::filesystem::path& installFolder, const PlaceholderCounts& counts) {
    return installFolder / "Output" / CountFolderName(counts.LandscapeCount, counts.PortraitCount);
}

}  // namespace pfg
