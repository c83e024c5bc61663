#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "document/layered_document.h"
#include "imaging/resample.h"
#include "preparation/random_source.h"

namespace pfg {

// A folder and its sorted photo names (see folder_listing.h).
struct SamplePhotoList {
    std::filesystem::path folder;
    std::vector<std::string> names;
    static SamplePhotoList FromFolder(const std::filesystem::path& folder);  // raises when the folder is missing
};

using PhotoFilter = ResampleFilter;

// Fills every visible frame marked 99 (landscape, fitted to its width) or 98
// (portrait, fitted to its height) with a photo drawn from the lists, at the
// frame's top-left corner. pump runs after every placed photo.
void PlaceSamplePhotos(LayeredDocument& document, const SamplePhotoList& portrait,
                       const SamplePhotoList& landscape, PhotoFilter filter, RandomSource& random,
                       const std::function<void()>& pump = {});

}  // namespace pfg
