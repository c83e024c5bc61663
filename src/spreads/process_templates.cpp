#include "spreads/process_templates.h"

#include <string_view>
#include <system_error>

#include "document/error.h"
#include "preparation/folder_listing.h"
#include "preparation/preview_paths.h"
#include "spreads/description_file.h"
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

void ReadCounts(std::string_view stem, TemplateCounts& counts, std::string_view side, SpreadHooks& hooks) {
    try {
        ReadTemplateCounts(stem, counts);
    } catch (const Error& e) {
        hooks.ShowMessage("Error while extracting " + std::string(side) + " Landscape & Portrait information.\r" +
                          e.what());
    }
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
               std::vector<std::string> backgrounds, fs::path outputFolder, RandomSource& batchRandom)
        : batch_(batch),
          hooks_(hooks),
          makeThumbnail_(makeThumbnail),
          backgrounds_(std::move(backgrounds)),
          outputFolder_(std::move(outputFolder)),
          batchRandom_(batchRandom) {}

    void Run() {
        const int rightCount = static_cast<int>(batch_.rightNames.size());
        for (int i = 0; i < static_cast<int>(batch_.leftNames.size()); ++i) {
            for (int j = 0; j < rightCount; ++j) {
                if (j == 0) Mark(&SpreadHooks::MarkLeftItem, i);
                Mark(&SpreadHooks::MarkRightItem, j);
                ProcessPair(i, j, static_cast<std::uint64_t>(i) * rightCount + j + 1);
                hooks_.MarkRightItem(j, false);
            }
            hooks_.MarkLeftItem(i, false);
        }
    }

private:
    void Mark(void (SpreadHooks::*mark)(int, bool), int index) {
        hooks_.ProcessMessages();
        (hooks_.*mark)(index, true);
    }

    void ProcessPair(int i, int j, std::uint64_t pairNumber) {
        const std::string& leftName = batch_.leftNames[static_cast<std::size_t>(i)];
        const std::string& rightName = batch_.rightNames[static_cast<std::size_t>(j)];
        const std::string descriptionName = std::to_string(i + 1) + "_" + std::to_string(j + 1) + ".ini";
        const std::string leftStem = TemplateStem(leftName);
        const std::string rightStem = TemplateStem(rightName);
        hooks_.SetStatus("Processing Template: " + leftStem + " and " + rightStem);
        hooks_.ProcessMessages();
        ReadCounts(leftStem, counts_.left, "Left", hooks_);
        ReadCounts(rightStem, counts_.right, "Right", hooks_);
        const fs::path countFolder = MakeCountFolder(outputFolder_, counts_, hooks_);
        const std::string& background =
            backgrounds_[static_cast<std::size_t>(batchRandom_.Draw(static_cast<int>(backgrounds_.size())))];
        const fs::path descriptionFile = countFolder / descriptionName;
        WriteDescription(descriptionFile, leftStem, rightStem, background, hooks_);

        ThumbnailPaths paths{batch_.leftFolder / leftName, batch_.rightFolder / rightName,
                             batch_.installFolder / "Background" / background,
                             fs::path(descriptionFile).replace_extension(".jpg")};
        RandomSource pairRandom(batch_.seed ? RandomSource::ItemSeed(*batch_.seed, pairNumber)
                                            : RandomSource::ClockSeed());
        makeThumbnail_(hooks_, batch_.installFolder, paths, pairRandom);
    }

    const SpreadBatch& batch_;
    SpreadHooks& hooks_;
    const ThumbnailMaker& makeThumbnail_;
    const std::vector<std::string> backgrounds_;
    const fs::path outputFolder_;
    RandomSource& batchRandom_;
    PairCounts counts_;
};

}  // namespace

bool ProcessTemplates(const SpreadBatch& batch, SpreadHooks& hooks, const ThumbnailMaker& makeThumbnail) {
    RandomSource batchRandom(batch.seed ? RandomSource::ItemSeed(*batch.seed, 0) : RandomSource::ClockSeed());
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
    PairingRun(batch, hooks, makeThumbnail, std::move(backgrounds), *outputFolder, batchRandom).Run();
    hooks.SetStatus("");
    hooks.HideStatus();
    return true;
}

}  // namespace pfg
