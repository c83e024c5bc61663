#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "batch/picture_damage.h"
#include "batch/random_source.h"
#include "document/layered_document.h"
#include "imaging/resample.h"

namespace pfg {

// A folder and its sorted photo names (see folder_listing.h).
struct SamplePhotoList {
    std::filesystem::path folder;
    std::vector<std::string> names;
    static SamplePhotoList FromFolder(const std::filesystem::path& folder);  // raises when the folder is missing
};

using PhotoFilter = ResampleFilter;

// Gives the listed layers of document their pixels again, as the file the
// document was loaded from holds them.
using FramePixelsReload = std::function<void(LayeredDocument& document, const std::vector<int>& layers)>;

// The lead of the message about a photo that cannot be decoded.
constexpr char kDamagedPhotoLead[] = "Cannot read sample photo:";

// Fills every visible frame marked 99 (landscape, fitted to its width) or 98
// (portrait, fitted to its height) with a photo drawn from the lists, at the
// frame's top-left corner. pump runs after every placed photo.
// A photo that cannot be decoded goes into `damage` and the frame draws again
// from the rest of its list (see DrawAgain); when no photo of the
// list decodes, the frame keeps its own pixels. Out of memory still raises.
// With threads > 1 the photos are decoded that many at a time, ahead of their
// placing; the page and the damage reported are the same as with one.
// With reload, the frames let go of their pixels before the photos are
// decoded, and a frame left without a photo gets its own back through reload.
void PlaceSamplePhotos(LayeredDocument& document, const SamplePhotoList& portrait,
                       const SamplePhotoList& landscape, PhotoFilter filter, RandomSource& random,
                       DamageLog& damage, const std::function<void()>& pump = {}, int threads = 1,
                       const FramePixelsReload& reload = {});

}  // namespace pfg
