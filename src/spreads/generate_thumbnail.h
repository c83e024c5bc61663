#pragma once

#include <filesystem>

#include "preparation/random_source.h"
#include "spreads/spread_hooks.h"

namespace pfg {

// The four files of one spread, in the order the batch hands them over.
struct ThumbnailPaths {
    std::filesystem::path leftTemplate;
    std::filesystem::path rightTemplate;
    std::filesystem::path background;
    std::filesystem::path thumbnail;  // ".jpg"
};

// Composes the spread in hooks.SpreadDocument(): the left template's layers,
// the right template's layers appended above them, sample photos from the
// install folder's "Photos" folders in the frames of both, the background
// stretched into layer 0, flattened at full size and written as a preview JPEG.
// Reports every problem through hooks.ShowMessage and never raises: a failed
// spread must not stop the pairs after it.
void GenerateThumbnail(SpreadHooks& hooks, const std::filesystem::path& installFolder, const ThumbnailPaths& paths,
                       RandomSource& random) noexcept;

}  // namespace pfg
