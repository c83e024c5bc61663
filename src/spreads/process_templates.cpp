/*
 * Pairs every left template with every right template and makes a thumbnail and a description file
 * for each pair. ProcessTemplates first checks the Background folder, the two name lists and the
 * output folder. PairingRun then plans all pairs in left-major order, processes each pair through
 * makeThumbnail, and delivers the results strictly in pair order so that pairs are counted, damage
 * is reported and list items are unmarked in that order. With more than one job, each worker owns
 * a document and each pair's hooks calls are recorded and later replayed into the window's hooks
 * on the delivering thread. goodBackgrounds_ is shared between workers under goodMutex_.
 */
#include "spreads/process_templates.h"

#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string_view>
#include <system_error>

#include "batch/folder_listing.h"
#include "imaging/picture_loader.h"
#include "io/error.h"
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
    // left and right are indices into batch.leftNames and batch.rightNames.
    int left = 0;
    int right = 0;
    std::uint64_t number = 0;  // from 1, left-major
    PairCounts counts;
    // Messages from failed count reads. They are shown only when the pair runs, so they mark that
    // pair failed.
    std::vector<std::string> countMessages;
};

// Only Error is turned into a message. Any other exception leaves PlanPairs and ends the run
// before any pair starts.
void ReadCounts(std::string_view stem, TemplateCounts& counts, std::string_view side,
                std::vector<std::string>& messages) {
    try {
        ReadTemplateCounts(stem, counts);
    } catch (const Error& e) {
        messages.push_back("Error while extracting " + std::string(side) + " Landscape & Portrait information.\r" +
                           e.what());
    }
}

// counts is one running value across the whole loop. Each plan copies it after both reads, which
// makes the carry-over depend only on left-major order and not on the order in which pairs run.
std::vector<PairPlan> PlanPairs(const SpreadBatch& batch) {
    std::vector<PairPlan> plans;
    PairCounts counts;
    const int rightCount = static_cast<int>(batch.rightNames.size());
    for (int i = 0; i < static_cast<int>(batch.leftNames.size()); ++i) {
        for (int j = 0; j < rightCount; ++j) {
            PairPlan plan;
            plan.left = i;
            plan.right = j;
            // Example: with 3 right names, left 1 and right 2 give pair number 1 * 3 + 2 + 1 = 6.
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

// Landscape counts and portrait counts are summed across both pages. Example: left 2 and 1 with
// right 1 and 3 gives CountFolderName(3, 4).
fs::path CountFolder(const fs::path& outputFolder, const PairCounts& counts) {
    return outputFolder / CountFolderName(counts.left.landscape + counts.right.landscape,
                                          counts.left.portrait + counts.right.portrait);
}

// The error_code overloads never throw. A failure becomes a message, and through PairHooks that
// message marks the pair failed.
void MakeCountFolder(const fs::path& folder, SpreadHooks& hooks) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        fs::create_directories(folder, error);
        if (error) {
            hooks.ShowMessage("Error while creating Directory.\rcannot create folder '" + folder.string() +
                              "': " + error.message());
        }
    }
}

// Forwards to the hooks of the pair and notes whether a message was shown,
// which makes the pair a failed one.
class PairHooks : public SpreadHooks {
public:
    // reported_ is set only by ShowMessage, so status updates and marks do not count as failures.
    explicit PairHooks(SpreadHooks& hooks) : hooks_(hooks) {}
    bool Reported() const { return reported_; }

    void ShowStatus() override { hooks_.ShowStatus(); }
    void HideStatus() override { hooks_.HideStatus(); }
    void SetStatus(std::string_view text) override { hooks_.SetStatus(text); }
    // The flag is set before forwarding, so a pair still counts as failed if forwarding throws.
    void ShowMessage(std::string_view text) override {
        reported_ = true;
        hooks_.ShowMessage(text);
    }
    void ProcessMessages() override { hooks_.ProcessMessages(); }
    std::optional<fs::path> AskOutputFolder(const fs::path& initialFolder) override {
        return hooks_.AskOutputFolder(initialFolder);
    }
    void MarkLeftItem(int index, bool selected) override { hooks_.MarkLeftItem(index, selected); }
    void MarkRightItem(int index, bool selected) override { hooks_.MarkRightItem(index, selected); }
    void FitView() override { hooks_.FitView(); }
    void ShowSummary(std::string_view summary) override { hooks_.ShowSummary(summary); }
    void ShowClosing(std::string_view message, std::string_view summary) override {
        hooks_.ShowClosing(message, summary);
    }
    LayeredDocument& SpreadDocument() override { return hooks_.SpreadDocument(); }

private:
    SpreadHooks& hooks_;
    bool reported_ = false;
};

// What became of one pair, kept until it is delivered in pair order.
struct PairResult {
    bool failed = false;
    // Moved out of the pair's DamageLog and reported only at delivery, so the first pair in pair
    // order is the one that reports each file.
    std::vector<DamagedPicture> met;  // unreadable templates, photos and backgrounds
};

// A write failure becomes a message, which marks the pair failed, and the batch goes on.
void WriteDescription(const fs::path& file, const std::string& leftStem, const std::string& rightStem,
                      const std::string& background, SpreadHooks& hooks) {
    try {
        WriteDescriptionFile(file, leftStem, rightStem, background);
    } catch (const std::exception& e) {
        hooks.ShowMessage(std::string("Error writing to INI file\r") + e.what());
    }
}

// Keeps references to batch, hooks and makeThumbnail, so all three must outlive Run. results_ has
// one slot per plan, and each slot is written only by the worker that processes that pair.
class PairingRun {
public:
    PairingRun(const SpreadBatch& batch, SpreadHooks& hooks, const ThumbnailMaker& makeThumbnail,
               std::vector<std::string> backgrounds, fs::path outputFolder)
        : batch_(batch),
          hooks_(hooks),
          makeThumbnail_(makeThumbnail),
          backgrounds_(std::move(backgrounds)),
          outputFolder_(std::move(outputFolder)),
          plans_(PlanPairs(batch)),
          results_(plans_.size()) {
        // items counts only the pairs this shard holds. CloseBatch also receives the total number
        // of plans.
        for (std::size_t k = 0; k < plans_.size(); ++k) tally_.items += batch_.shard.Holds(k) ? 1 : 0;
    }

    // Close runs exactly once. An exception from the run is passed to Close as the failure text
    // instead of propagating.
    BatchTally Run() {
        try {
            if (batch_.jobs > 1) {
                RunInParallel();
            } else {
                // With a single job the window's hooks are used directly, so items are marked
                // before each pair and the pair is delivered right after it.
                RunBatchItems(
                    plans_.size(), batch_.shard, 1,
                    [&](std::size_t k, int) {
                        MarkStart(plans_[k]);
                        ProcessPair(plans_[k], hooks_, results_[k]);
                    },
                    [&](std::size_t k) { Deliver(k); }, batch_.stop);
            }
        } catch (const std::exception& e) {
            Close(e.what());
            return tally_;
        }
        Close(std::nullopt);
        return tally_;
    }

private:

    // One document per worker and one recorder per pair; the window's hooks
    // only ever see the recorders' replays, on this thread.
    void RunInParallel() {
        // Documents are held by unique_ptr, so their addresses stay fixed while recorders refer to
        // them.
        std::vector<std::unique_ptr<LayeredDocument>> documents;
        for (int w = 0; w < batch_.jobs; ++w) documents.push_back(std::make_unique<LayeredDocument>());
        std::vector<SpreadHooksRecorder> recorders(plans_.size());
        RunBatchItems(
            plans_.size(), batch_.shard, batch_.jobs,
            [&](std::size_t k, int worker) {
                // The document is set before ProcessPair, so SpreadDocument() returns this
                // worker's document and not the window's.
                recorders[k].UseDocument(*documents[static_cast<std::size_t>(worker)]);
                ProcessPair(plans_[k], recorders[k], results_[k]);
            },
            [&](std::size_t k) {
                // Marking and replay happen at delivery, so the window sees each pair's calls in
                // pair order and never interleaved.
                MarkStart(plans_[k]);
                recorders[k].ReplayInto(hooks_);
                Deliver(k);
            },
            batch_.stop);
    }

    // Counts a finished pair and reports the unreadable files it was the
    // first (in pair order) to meet.
    void Deliver(std::size_t k) {
        const PairResult& result = results_[k];
        CountItem(tally_, k, result.failed);
        // ReportNew shows only files not reported earlier in the batch. The number it returns is
        // added to the tally's reports.
        tally_.reports += damage_.ReportNew(result.met, [this](std::string_view text) { hooks_.ShowMessage(text); });
        MarkEnd(plans_[k]);
    }

    void Close(std::optional<std::string_view> failure) {
        std::error_code ec;
        // If absolute() fails, the folder as given is shown instead.
        const fs::path output = fs::absolute(outputFolder_, ec);
        const BatchClosing closing =
            CloseBatch(tally_, kSpreadWords, plans_.size(), (ec ? outputFolder_ : output).lexically_normal(), failure);
        hooks_.ShowClosing(closing.message, closing.status);
    }

    void MarkStart(const PairPlan& plan) {
        // A left item is marked at its first right and unmarked by MarkEnd after its last right,
        // so it stays marked across its whole row of pairs.
        if (plan.right == 0) Mark(&SpreadHooks::MarkLeftItem, plan.left);
        Mark(&SpreadHooks::MarkRightItem, plan.right);
    }

    void MarkEnd(const PairPlan& plan) {
        hooks_.MarkRightItem(plan.right, false);
        if (plan.right + 1 == static_cast<int>(batch_.rightNames.size())) hooks_.MarkLeftItem(plan.left, false);
    }

    // Pending window messages are processed before the item is marked.
    void Mark(void (SpreadHooks::*mark)(int, bool), int index) {
        hooks_.ProcessMessages();
        (hooks_.*mark)(index, true);
    }

    // Pair numbers start at 1, so item 0 of the seed is free to seed the
    // background draws, one generator per pair.
    RandomSource PhotoRandom(std::uint64_t pairNumber) const {
        // With a batch seed the photo draws repeat from run to run. Without one, the clock seeds
        // them.
        return RandomSource(batch_.seed ? RandomSource::ItemSeed(*batch_.seed, pairNumber) : RandomSource::ClockSeed());
    }

    RandomSource BackgroundRandom(std::uint64_t pairNumber) const {
        if (!batch_.seed) return RandomSource(RandomSource::ClockSeed());
        // Item 0 of the batch seed becomes a second seed, so a pair's background draw and photo
        // draw come from different generators.
        return RandomSource(RandomSource::ItemSeed(RandomSource::ItemSeed(*batch_.seed, 0), pairNumber));
    }

    fs::path BackgroundPath(std::size_t k) const { return batch_.installFolder / "Background" / backgrounds_[k]; }

    // A background is decoded once per batch before a pair names it; one
    // that cannot be decoded is dropped and the pair draws again.
    bool BackgroundDecodes(std::size_t k, DamageLog& damage) {
        // A file already in the damage log is refused before the cache check, so it is never
        // decoded twice.
        const fs::path file = BackgroundPath(k);
        if (damage.Known(file)) return false;
        {
            std::lock_guard lock(goodMutex_);
            if (goodBackgrounds_.count(k)) return true;
        }
        try {
            // Decoding happens outside the lock, so workers do not wait on each other while a
            // picture loads.
            LoadPicture(file);
        } catch (const std::bad_alloc&) {
            // Running out of memory ends the batch instead of marking the background damaged.
            throw;
        } catch (const std::exception& e) {
            damage.Found(file, kDamagedBackgroundLead, e.what());
            return false;
        }
        // The index is recorded only after a successful decode, so later pairs skip the load.
        std::lock_guard lock(goodMutex_);
        goodBackgrounds_.insert(k);
        return true;
    }

    // The background's file name; empty when none of them decodes.
    std::string ChooseBackground(std::uint64_t pairNumber, DamageLog& damage) {
        RandomSource random = BackgroundRandom(pairNumber);
        const auto first = static_cast<std::size_t>(random.Draw(static_cast<int>(backgrounds_.size())));
        const auto usable = [&](std::size_t k) { return BackgroundDecodes(k, damage); };
        if (usable(first)) return backgrounds_[first];
        // DrawAgain is consulted only when the first draw does not decode. It gets the same usable
        // test, and a nullopt result gives an empty name.
        const auto again = DrawAgain(backgrounds_.size(), first, pairNumber, usable);
        return again ? backgrounds_[*again] : std::string();
    }

    // Every message goes through PairHooks, so any message shown while the pair runs makes it a
    // failed pair.
    void ProcessPair(const PairPlan& plan, SpreadHooks& pairHooks, PairResult& result) {
        PairHooks hooks(pairHooks);
        const std::string& leftName = batch_.leftNames[static_cast<std::size_t>(plan.left)];
        const std::string& rightName = batch_.rightNames[static_cast<std::size_t>(plan.right)];
        // Indices are shown from 1. Example: left 0 and right 2 give "1_3.ini", and the thumbnail
        // becomes "1_3.jpg" in the same count folder.
        const std::string descriptionName =
            std::to_string(plan.left + 1) + "_" + std::to_string(plan.right + 1) + ".ini";
        const std::string leftStem = TemplateStem(leftName);
        const std::string rightStem = TemplateStem(rightName);
        hooks.SetStatus("Processing Template: " + leftStem + " and " + rightStem);
        hooks.ProcessMessages();
        for (const std::string& message : plan.countMessages) hooks.ShowMessage(message);
        const fs::path countFolder = CountFolder(outputFolder_, plan.counts);
        // A per-pair log over the batch's damage_. Its met list is kept for delivery instead of
        // being reported here.
        DamageLog damage{damage_, {}};
        const std::string background = ChooseBackground(plan.number, damage);
        const fs::path descriptionFile = countFolder / descriptionName;

        // An empty background name gives an empty path, so the thumbnail step leaves layer 0's
        // pixels as they are.
        ThumbnailPaths paths{batch_.leftFolder / leftName, batch_.rightFolder / rightName,
                             background.empty() ? fs::path() : batch_.installFolder / "Background" / background,
                             fs::path(descriptionFile).replace_extension(".jpg")};
        RandomSource pairRandom = PhotoRandom(plan.number);
        // The description file follows the thumbnail: a pair whose template
        // cannot be read gets neither.
        const bool templatesRead = makeThumbnail_(hooks, batch_.installFolder, paths, pairRandom, damage,
                                                  [&] { MakeCountFolder(countFolder, hooks); });
        // The background's file name is passed whole. DescriptionFileBytes drops its last four
        // characters, and an empty name gives an empty third line.
        if (templatesRead) WriteDescription(descriptionFile, leftStem, rightStem, background, hooks);
        result.failed = hooks.Reported() || !templatesRead;
        result.met = std::move(damage.met);
    }

    const SpreadBatch& batch_;
    SpreadHooks& hooks_;
    const ThumbnailMaker& makeThumbnail_;
    const std::vector<std::string> backgrounds_;
    const fs::path outputFolder_;
    const std::vector<PairPlan> plans_;
    std::vector<PairResult> results_;
    PictureDamage damage_;
    std::mutex goodMutex_;
    // Indices into backgrounds_ known to decode. They are shared by all workers and guarded by
    // goodMutex_.
    std::set<std::size_t> goodBackgrounds_;
    BatchTally tally_;
};

}  // namespace

// Each check that fails shows one message and returns a tally marked EndedEarly without creating
// anything.
BatchTally ProcessTemplates(const SpreadBatch& batch, SpreadHooks& hooks, const ThumbnailMaker& makeThumbnail) {
    BatchTally early;
    early.end = BatchEnd::EndedEarly;
    // The folder looked for follows the message, for an install folder found in the wrong place.
    const fs::path backgroundFolder = batch.installFolder / "Background";
    if (!fs::is_directory(backgroundFolder)) {
        hooks.ShowMessage("Cannot locate Background folder\r" + backgroundFolder.string());
        return early;
    }
    std::vector<std::string> backgrounds = ListPictureFiles(backgroundFolder);
    hooks.ProcessMessages();
    if (backgrounds.empty()) {
        hooks.ShowMessage("There are no files in Background folder\r" + backgroundFolder.string());
        return early;
    }
    if (batch.leftNames.empty() || batch.rightNames.empty()) {
        hooks.ShowMessage("Please select folder where Left and Right parts of Templates are available");
        return early;
    }
    // nullopt means the user cancelled the folder dialog.
    std::optional<fs::path> outputFolder = hooks.AskOutputFolder(batch.installFolder);
    if (!outputFolder) {
        hooks.ShowMessage("Cannot continue Operation Cancelled by user");
        return early;
    }
    hooks.SetStatus("");
    hooks.ShowStatus();
    // The status line stays up with the summary the run ends with.
    return PairingRun(batch, hooks, makeThumbnail, std::move(backgrounds), *outputFolder).Run();
}

}  // namespace pfg
