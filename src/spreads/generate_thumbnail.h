#pragma once

#include <filesystem>
#include <functional>

#include "batch/picture_damage.h"
#include "batch/random_source.h"
#include "spreads/spread_hooks.h"

namespace pfg {

// The four files of one spread, in the order the batch hands them over.
struct ThumbnailPaths {
    std::filesystem::path leftTemplate;
    std::filesystem::path rightTemplate;
    std::filesystem::path background;  // empty: no background decodes, layer 0 keeps its pixels
    std::filesystem::path thumbnail;  // ".jpg"
};

// Composes the spread in hooks.SpreadDocument(): the left template's layers,
// the right template's layers appended above them, sample photos from the
// install folder's "Photos" folders in the frames of both, the background
// stretched into layer 0, flattened at full size and written as a preview JPEG.
// Reports every problem through hooks.ShowMessage and never raises: a failed
// spread must not stop the pairs after it. A template that cannot be read, and
// a sample photo that cannot be decoded, go into `damage` for the batch to
// report once. Returns false, having written nothing, when a template could
// not be read; true otherwise, also when another step failed.
// templatesRead runs once both templates are read, before anything is written.
bool GenerateThumbnail(SpreadHooks& hooks, const std::filesystem::path& installFolder, const ThumbnailPaths& paths,
                       RandomSource& random, DamageLog& damage,
                       const std::function<void()>& templatesRead = {}) noexcept;

// The lead of the message about a template that cannot be read, as Prepare
// Templates words it.
constexpr char kUnreadableTemplateLead[] = "Cannot read template file:";

}  // namespace pfg
