#include "spreads/process_templates.h"

#include <memory>
#include <string_view>
#include <system_error>

#include "document/error.h"
#include "preparation/folder_listing.h"
#include "preparation/preview_paths.h"
#include "spreads/description_file.h"
#include "spreads/spread_hooks_recorder.h"
#include "spreads/template_counts.h"

namespace pfg {

namespace {

namespace fs = std::filesystem;

// The four counts carry over from pair to pair: a field that cannot be read
// keeps the value of the previous pair (0 at the start of a batch).
struct PairCounts {
    TemplateCounts left;
    TemplateCounts right;
};

// Everything a pair takes from the pairs before it, worked out before any
// pair runs, so that pairs can run in any order and on any machine.
struct PairPlan {
    int left = 0;
    int right = 0;
    std::uint64_t number = 0;  // from 1, left-major
    PairCounts counts;
    std::vector<std::string> countMessages;
};

void ReadCounts(std::string_view stem, TemplateCounts& counts, std::string_view side,
                std::vector<std::string>& messages) {
    try {
        ReadTemplateCounts(stem, counts);
    } catch (const Error& e) {
        messages.push_back("Error while extracting " + std::string(side) + " Landscape & Portrait information.\r" +
                           e.what());
    }
}

std::vector<PairPlan> PlanPairs(const SpreadBatch& batch) {
    std::vector<PairPlan> plans;
    PairCounts counts;
    const int rightCount = static_cast<int>(batch.rightNames.size());
    for (int i = 0; i < static_cast<int>(batch.leftNames.size()); ++i) {
        for (int j = 0; j < rightCount; ++j) {
            PairPlan plan;
            plan.left = i;
            plan.right = j;
            plan.number = static_cast<std::uint64_t>(i) * rightCount + j + 1;
            ReadCounts(TemplateStem(batch.leftNames[static_cast<std::size_t>(i)]), counts.left, "Left",
                       plan.countMessages);
            ReadCounts(TemplateStem(batch.rightNames[static_cast<std::size_t>(j)]), counts.right, "Right",
                       plan.countMessages);
            plan.counts = counts;
            plans.push_back(std::move(plan));
        }
    }
    return plans;
}

fs::path MakeCountFolder(const fs::path& outputFolder, const PairCounts& counts, SpreadHooks& hooks) {
    const fs::path folder = outputFolder / CountFolderName(counts.left.landscape + counts.right.landscape,
                                                           counts.left.portrait + counts.right.portrait);
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        fs::create_directories(folder, error);
        if (error) {
            hooks.ShowMessage("Error while creating Directory.\rcannot create folder '" + folder.string() +
                              "': " + error.message());
        }
    }
    return folder;
}

void WriteDescription(const fs::path& file, const std::string& leftStem, const std::string& rightStem,
                      const std::string& background, SpreadHooks& hooks) {
    try {
        WriteDescriptionFile(file, leftStem, rightStem, background);
    } catch (const std::exception& e) {
        hooks.ShowMessage(std::string("Error writing to INI file\r") + e.what());
    }
}

class PairingRun {
public:
    PairingRun(const SpreadBatch& batch, SpreadHooks& hooks, const ThumbnailMaker& makeThumbnail,
               std::vector<std::string> backgrounds, fs::path outputFolder)
        : batch_(batch),
          hooks_(hooks),
          makeThumbnail_(makeThumbnail),
          backgrounds_(std::move(backgrounds)),
          outputFolder_(std::move(outputFolder)),
          plans_(PlanPairs(batch)) {}

    void Run() {
        if (batch_.jobs > 1) {
            RunInParallel();
            return;
        }
        for (std::size_t k = 0; k < plans_.size(); ++k) {
            if (!batch_.shard.Holds(k)) continue;
            MarkStart(plans_[k]);
            ProcessPair(plans_[k], hooks_);
            MarkEnd(plans_[k]);
        }
    }

private:
    // One document per worker and one recorder per pair; the window's hooks
    // only ever see the recorders' replays, on this thread.
    void RunInParallel() {
        std::vector<std::unique_ptr<LayeredDocument>> documents;
        for (int w = 0; w < batch_.jobs; ++w) documents.push_back(std::make_unique<LayeredDocument>());
        std::vector<SpreadHooksRecorder> recorders(plans_.size());
        RunBatchItems(
            plans_.size(), batch_.shard, batch_.jobs,
            [&](std::size_t k, int worker) {
                recorders[k].UseDocument(*documents[static_cast<std::size_t>(worker)]);
                ProcessPair(plans_[k], recorders[k]);
            },
            [&](std::size_t k) {
                MarkStart(plans_[k]);
                recorders[k].ReplayInto(hooks_);
                MarkEnd(plans_[k]);
            });
    }

    void MarkStart(const PairPlan& plan) {
        if (plan.right == 0) Mark(&SpreadHooks::MarkLeftItem, plan.left);
        Mark(&SpreadHooks::MarkRightItem, plan.right);
    }

    void MarkEnd(const PairPlan& plan) {
        hooks_.MarkRightItem(plan.right, false);
        if (plan.right + 1 == static_cast<int>(batch_.rightNames.size())) hooks_.MarkLeftItem(plan.left, false);
    }

    void Mark(void (SpreadHooks::*mark)(int, bool), int index) {
        hooks_.ProcessMessages();
        (hooks_.*mark)(index, true);
    }

    // Pair numbers start at 1, so item 0 of the seed is free to seed the
    // background draws, one generator per pair.
    RandomSource PhotoRandom(std::uint64_t pairNumber) const {
        return RandomSource(batch_.seed ? RandomSource::ItemSeed(*batch_.seed, pairNumber) : RandomSource::ClockSeed());
    }

    RandomSource BackgroundRandom(std::uint64_t pairNumber) const {
        if (!batch_.seed) return RandomSource(RandomSource::ClockSeed());
        return RandomSource(RandomSource::ItemSeed(RandomSource::ItemSeed(*batch_.seed, 0), pairNumber));
    }

    void ProcessPair(const PairPlan& plan, SpreadHooks& hooks) const {
        const std::string& leftName = batch_.leftNames[static_cast<std::size_t>(plan.left)];
        const std::string& rightName = batch_.rightNames[static_cast<std::size_t>(plan.right)];
        const std::string descriptionName =
            std::to_string(plan.left + 1) + "_" + std::to_string(plan.right + 1) + ".ini";
        const std::string leftStem = TemplateStem(leftName);
        const std::string rightStem = TemplateStem(rightName);
        hooks.SetStatus("Processing Template: " + leftStem + " and " + rightStem);
        hooks.ProcessMessages();
        for (const std::string& message : plan.countMessages) hooks.ShowMessage(message);
        const fs::path countFolder = MakeCountFolder(outputFolder_, plan.counts, hooks);
        RandomSource backgroundRandom = BackgroundRandom(plan.number);
        const std::string& background =
            backgrounds_[static_cast<std::size_t>(backgroundRandom.Draw(static_cast<int>(backgrounds_.size())))];
        const fs::path descriptionFile = countFolder / descriptionName;
        WriteDescription(descriptionFile, leftStem, rightStem, background, hooks);

        ThumbnailPaths paths{batch_.leftFolder / leftName, batch_.rightFolder / rightName,
                             batch_.installFolder / "Background" / background,
                             fs::path(descriptionFile).replace_extension(".jpg")};
        RandomSource pairRandom = PhotoRandom(plan.number);
        makeThumbnail_(hooks, batch_.installFolder, paths, pairRandom);
    }

    const SpreadBatch& batch_;
    SpreadHooks& hooks_;
    const ThumbnailMaker& makeThumbnail_;
    const std::vector<std::string> backgrounds_;
    const fs::path outputFolder_;
    const std::vector<PairPlan> plans_;
};

}  // namespace

bool ProcessTemplates(const SpreadBatch& batch, SpreadHooks& hooks, const ThumbnailMaker& makeThumbnail) {
    const fs::path backgroundFolder = batch.installFolder / "Background";
    if (!fs::is_directory(backgroundFolder)) {
        hooks.ShowMessage("Cannot locate Background folder");
        return false;
    }
    std::vector<std::string> backgrounds = ListPictureFiles(backgroundFolder);
    hooks.ProcessMessages();
    if (backgrounds.empty()) {
        hooks.ShowMessage("There are no files in Background folder");
        return false;
    }
    if (batch.leftNames.empty() || batch.rightNames.empty()) {
        hooks.ShowMessage("Please select folder where Left and Right parts of Templates are available");
        return false;
    }
    std::optional<fs::path> outputFolder = hooks.AskOutputFolder(batch.installFolder);
    if (!outputFolder) {
        hooks.ShowMessage("Cannot continue Operation Cancelled by user");
        return false;
    }
    hooks.SetStatus("");
    hooks.ShowStatus();
    PairingRun(batch, hooks, makeThumbnail, std::move(backgrounds), *outputFolder).Run();
    hooks.SetStatus("");
    hooks.HideStatus();
    return true;
}

}  // namespace pfg
