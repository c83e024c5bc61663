#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "document/layered_document.h"
#include "document/rgb_color.h"
#include "preparation/batch_items.h"
#include "preparation/prepare_hooks.h"

namespace pfg {

// The view colour the previews are flattened over.
constexpr RgbColor kPreparationBackground{222, 227, 243};

struct PrepareInputs {
    // Root of Photos/Portrait, Photos/Landscape and Output.
    std::filesystem::path installFolder;
    // Asked again for every template: a window passes what its browsers show
    // at that moment, so both may change while the batch runs.
    std::function<std::filesystem::path()> sourceFolder;
    std::function<std::vector<std::string>()> sourceNames;
    // Without a seed every template draws its photos from the clock; with one,
    // template i draws from RandomSource::ItemSeed(seed, i).
    std::optional<std::uint64_t> seed;
    // Templates run on this many threads, each with a document of its own;
    // their messages still come out in list order. A window keeps 1: its
    // document is the one it shows.
    int jobs = 1;
    // Only the templates of this shard are processed (see batch_items.h).
    BatchShard shard{};

    // A fixed folder and list, as the command line and the tests use them.
    static PrepareInputs ForFolder(const std::filesystem::path& installFolder, const std::filesystem::path& folder,
                                   std::vector<std::string> names, std::optional<std::uint64_t> seed = std::nullopt);
};

enum class PrepareOutcome {
    Completed,         // ended with "Completed processing all files"
    NothingToProcess,  // ended with "There are no Files to Process"
    EndedByError,      // an unexpected error ended the batch after reporting it
};

// Tags, rewrites and previews every listed template into `document`, reporting
// through `hooks`. Failures are reported as messages; nothing is thrown.
PrepareOutcome PrepareTemplates(LayeredDocument& document, const PrepareInputs& inputs, PrepareHooks& hooks);

}  // namespace pfg
