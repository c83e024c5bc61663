#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch_items.h"
#include "batch/batch_tally.h"
#include "document/layered_document.h"
#include "document/rgb_color.h"
#include "preparation/prepare_hooks.h"

namespace pfg {

// The view colour the previews are flattened over.
constexpr RgbColor kPreparationBackground{222, 227, 243};

struct PrepareInputs {
    // Root of Photos/Portrait, Photos/Landscape and Output.
    std::filesystem::path installFolder;
    // The templates, taken as they were listed when the batch started: the
    // batch runs on worker threads, which must never reach back into a window.
    // A template deleted meanwhile is reported as vanished.
    std::filesystem::path sourceFolder;
    std::vector<std::string> sourceNames;
    // Without a seed every template draws its photos from the clock; with one,
    // template i draws from RandomSource::ItemSeed(seed, i).
    std::optional<std::uint64_t> seed;
    // Templates run on this many threads, each with a document of its own;
    // their messages still come out in list order. A window keeps 1: its
    // document is the one it shows.
    int jobs = 1;
    // Only the templates of this shard are processed (see batch_items.h).
    BatchShard shard{};
    // Read between templates: once set, the template in hand finishes and the
    // batch ends with its summary. Nothing when the batch cannot be stopped.
    const StopFlag* stop = nullptr;

    // A fixed folder and list, as the command line and the tests use them.
    static PrepareInputs ForFolder(const std::filesystem::path& installFolder, const std::filesystem::path& folder,
                                   std::vector<std::string> names, std::optional<std::uint64_t> seed = std::nullopt);
};

// The words of the closing summary: "Prepared 7 of 8 templates; 1 failed. Previews in ...".
constexpr TallyWords kPrepareWords{"Prepared", "template", "templates", "Previews in"};

// Tags every listed template in its file (only its frames' opacity bytes
// change) and previews it from `document`, reporting through `hooks`. A
// template that fails is reported and the batch goes on;
// only a stop request or a failure that makes going on pointless (a photo
// folder that cannot be listed, out of memory) ends it early. Every end but
// "There are no Files to Process" closes with a message that carries the
// summary. Failures are reported as messages; nothing is thrown.
BatchTally PrepareTemplates(LayeredDocument& document, const PrepareInputs& inputs, PrepareHooks& hooks);

}  // namespace pfg
