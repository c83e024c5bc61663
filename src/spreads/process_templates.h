#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch_items.h"
#include "batch/batch_tally.h"
#include "batch/picture_damage.h"
#include "batch/random_source.h"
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
    // Read between pairs: once set, the pair in hand finishes and the batch
    // ends with its summary. Nothing when the batch cannot be stopped.
    const StopFlag* stop = nullptr;
};

// Composes and writes the thumbnail of one pair (GenerateThumbnail, or a
// stand-in in tests); false when a template could not be read. It calls
// templatesRead once both templates are read and before it writes anything:
// that makes the count folder the thumbnail goes into.
using ThumbnailMaker =
    std::function<bool(SpreadHooks&, const std::filesystem::path& installFolder, const ThumbnailPaths&, RandomSource&,
                       DamageLog&, const std::function<void()>& templatesRead)>;

// The words of the closing summary: "Wrote 15 of 16 pairs; 1 failed. Spreads in ...".
constexpr TallyWords kSpreadWords{"Wrote", "pair", "pairs", "Spreads in"};

// The lead of the message about a background picture that cannot be decoded.
constexpr char kDamagedBackgroundLead[] = "Cannot read background picture:";

// Pairs every left template with every right template (left-major, list
// order): for pair i_j it has makeThumbnail write i_j.jpg and then writes
// i_j.ini in the count folder named after the summed frame counts, inside the
// output folder the hooks are asked for; the count folder is made once the
// pair's templates are read, so an unreadable one leaves no empty folder. Problems of a pair are shown and the
// batch goes on; a pair with a template that cannot be read gets neither
// file, and each unreadable template or picture is reported once. After the
// pairs, "Completed processing all files" and the summary (or where the batch
// was stopped). Before the pairs, a message (no background, empty lists,
// cancelled question) ends the batch early.
BatchTally ProcessTemplates(const SpreadBatch& batch, SpreadHooks& hooks,
                            const ThumbnailMaker& makeThumbnail = GenerateThumbnail);

}  // namespace pfg
