#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "preparation/batch_items.h"
#include "preparation/random_source.h"
#include "spreads/generate_thumbnail.h"
#include "spreads/spread_hooks.h"

namespace pfg {

// One press of Process Templates: the two template lists as the window shows
// them (names in list order, see folder_listing.h) and the install folder that
// holds "Background" and "Photos".
struct SpreadBatch {
    std::filesystem::path installFolder;
    std::filesystem::path leftFolder;
    std::vector<std::string> leftNames;
    std::filesystem::path rightFolder;
    std::vector<std::string> rightNames;
    // nullopt seeds from the clock. With a seed, pair number k (from 1,
    // left-major) draws its background from ItemSeed(ItemSeed(seed, 0), k) and
    // its photos from ItemSeed(seed, k), so a run repeats pair by pair and no
    // pair depends on the ones before it.
    std::optional<std::uint64_t> seed;
    // Pairs run on this many threads, each composing in a document of its
    // own; messages still come out in pair order. A window keeps 1: its
    // document is the one it shows.
    int jobs = 1;
    // Only the pairs of this shard are processed; pair number k is item k - 1
    // (see batch_items.h).
    BatchShard shard{};
};

using ThumbnailMaker =
    std::function<void(SpreadHooks&, const std::filesystem::path& installFolder, const ThumbnailPaths&, RandomSource&)>;

// Pairs every left template with every right template (left-major, list
// order): for pair i_j it writes i_j.ini and has makeThumbnail write i_j.jpg in
// the count folder named after the summed frame counts, inside the output
// folder the hooks are asked for. Problems of a pair are shown and the pair
// goes on. Returns true when every pair was processed, false when the batch
// ended early with a message (no background, empty lists, cancelled question).
bool ProcessTemplates(const SpreadBatch& batch, SpreadHooks& hooks,
                      const ThumbnailMaker& makeThumbnail = GenerateThumbnail);

}  // namespace pfg
