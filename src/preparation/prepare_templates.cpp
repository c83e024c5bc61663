#include "preparation/prepare_templates.h"

#include <atomic>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>

#include "batch/core_share.h"
#include "batch/item_message.h"
#include "batch/picture_damage.h"
#include "batch/random_source.h"
#include "imaging/layers_merge_all.h"
#include "imaging/preview_jpeg.h"
#include "io/core_count.h"
#include "io/error.h"
#include "preparation/frame_pixels_reload.h"
#include "preparation/prepare_hooks_recorder.h"
#include "preparation/preview_paths.h"
#include "preparation/sample_photos.h"
#include "preparation/tag_in_place.h"
#include "preparation/tag_placeholders.h"
#include "psd/psd_loader.h"

namespace pfg {

// The message texts are the ones users and their support notes know, spelling included.
namespace {
constexpr char kNoFiles[] = "There are no Files to Process";
constexpr char kVanished[] = "Cannot locate source file or desitnation directory";
constexpr char kUnreadable[] = "Cannot read template file:";
constexpr char kFolderFailed[] = "Error while creating Directory.";
constexpr char kSaveFailed[] = "Erro while trying to save to Destination Folder";

void MakeFolderChain(const std::filesystem::path& folder) {
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) return;
    std::filesystem::create_directories(folder, ec);
    if (ec) throw Error(ErrorKind::Io, "cannot create folder '" + folder.string() + "': " + ec.message());
}

// A load needs a bitmap in the current layer to receive a flattened file's
// composite; a fresh document has an empty one.
void EnsureBitmap(LayeredDocument& document) {
    LayerImage& image = document.CurrentLayer().Image;
    if (!image.IsEmpty()) return;
    image.Allocate(1, 1, PixelFormat::pf24RGB);
    image.Fill(document.Background);
}

// What became of one template, kept until it is delivered in list order.
struct TemplateResult {
    bool failed = false;  // a message was shown about it
    std::vector<DamagedPicture> photos;
};

// A message about the template in hand marks it failed.
class TemplateReport {
public:
    TemplateReport(PrepareHooks& hooks, TemplateResult& result) : hooks_(hooks), result_(result) {}
    void operator()(std::string_view text) {
        result_.failed = true;
        hooks_.ShowMessage(text);
    }

private:
    PrepareHooks& hooks_;
    TemplateResult& result_;
};

class Batch {
public:
    Batch(LayeredDocument& document, const PrepareInputs& inputs, PrepareHooks& hooks)
        : document_(document), inputs_(inputs), hooks_(hooks) {}

    BatchTally Run() {
        hooks_.SetBusyCursor(true);
        Pump();
        try {
            RunSteps();
        } catch (const std::exception& e) {
            // Release what the batch holds before the report, so the window is
            // usable while the message is up.
            ResumeView();
            hooks_.SetBusyCursor(false);
            tally_.end = BatchEnd::EndedEarly;
            if (tally_.items == 0) {
                hooks_.ShowMessage(e.what());
            } else {
                Close(e.what());
            }
        }
        return tally_;
    }

private:
    void RunSteps() {
        portrait_ = SamplePhotoList::FromFolder(inputs_.installFolder / "Photos" / "Portrait");
        landscape_ = SamplePhotoList::FromFolder(inputs_.installFolder / "Photos" / "Landscape");
        Pump();
        PrepareDocument(document_);
        total_ = inputs_.sourceNames.size();
        if (total_ == 0) {
            hooks_.ShowMessage(kNoFiles);
            tally_.end = BatchEnd::EndedEarly;
            Finish();
            return;
        }
        for (std::size_t i = 0; i < total_; ++i) tally_.items += inputs_.shard.Holds(i) ? 1 : 0;
        results_.assign(total_, TemplateResult{});
        if (inputs_.jobs > 1) {
            RunInParallel();
        } else {
            RunBatchItems(
                total_, inputs_.shard, 1,
                [&](std::size_t item, int) { ProcessTemplate(item, document_, hooks_, results_[item]); },
                [&](std::size_t item) { Deliver(item); }, inputs_.stop);
        }
        ResumeView();
        Close(std::nullopt);
        Finish();
    }

    // One document per worker and one recorder per template; the window's
    // hooks only ever see the recorders' replays, on this thread.
    void RunInParallel() {
        std::vector<std::unique_ptr<LayeredDocument>> documents;
        for (int w = 0; w < inputs_.jobs; ++w) {
            documents.push_back(std::make_unique<LayeredDocument>());
            PrepareDocument(*documents.back());
        }
        std::vector<PrepareHooksRecorder> recorders(total_);
        RunBatchItems(
            total_, inputs_.shard, inputs_.jobs,
            [&](std::size_t item, int worker) {
                ProcessTemplate(item, *documents[static_cast<std::size_t>(worker)], recorders[item], results_[item]);
            },
            [&](std::size_t item) {
                recorders[item].ReplayInto(hooks_);
                Deliver(item);
                Pump();
            },
            inputs_.stop);
    }

    // Counts a finished template and reports the damaged photos it was the
    // first (in list order) to draw.
    void Deliver(std::size_t item) {
        const TemplateResult& result = results_[item];
        CountItem(tally_, item, result.failed);
        tally_.reports += damage_.ReportNew(result.photos, [this](std::string_view text) { hooks_.ShowMessage(text); });
    }

    void ProcessTemplate(std::size_t index, LayeredDocument& document, PrepareHooks& hooks, TemplateResult& result) {
        TemplateReport report(hooks, result);
        const std::vector<std::string>& names = inputs_.sourceNames;
        const std::filesystem::path& folder = inputs_.sourceFolder;
        hooks.SetStatus("Processing File: " + std::to_string(index + 1) + " of " + std::to_string(names.size()));
        hooks.ProcessMessages();
        std::error_code ec;
        // A template deleted since the list was taken is a vanished file.
        if (!std::filesystem::exists(folder / names[index], ec)) {
            report(kVanished);
            return;
        }
        const std::filesystem::path path = folder / names[index];
        const CoreShare::Hold inHand(cores_);
        document.Params().PSD_Threads = PageThreads();
        if (!suspended_.exchange(true)) hooks.SuspendViewUpdates();
        TagInPlace inPlace(path);
        // A refused file leaves a cleared document; writing that back would
        // destroy the template.
        if (!Load(document, path, report)) return;
        inPlace.NoteLoaded(document);
        const PlaceholderCounts counts = TagPlaceholders(document);
        std::optional<std::string> refusal;
        if (!Guarded(report, [&] { refusal = inPlace.Write(document); })) return;
        if (refusal) {
            report(ItemMessage(kUnreadable, path, *refusal));
            return;
        }
        RandomSource random(inputs_.seed ? RandomSource::ItemSeed(*inputs_.seed, index) : RandomSource::ClockSeed());
        DamageLog damage{damage_, {}};
        const bool placed = Guarded(report, [&] {
            PlaceSamplePhotos(document, portrait_, landscape_, PhotoFilter::NearestNeighbour, random, damage,
                              [&hooks] { hooks.ProcessMessages(); }, PageThreads(),
                              [&path](LayeredDocument& page, const std::vector<int>& frames) {
                                  ReloadLayerPixels(page, path, frames);
                              });
        });
        result.photos = std::move(damage.met);
        if (!placed) return;
        const std::filesystem::path countFolder = CountFolderPath(inputs_.installFolder, counts);
        try {
            MakeFolderChain(countFolder);
        } catch (const std::exception& e) {
            report(std::string(kFolderFailed) + "\r" + e.what());
        }
        WritePreview(document, hooks, countFolder / PreviewFileName(names[index]), report);
    }

    // Runs a step of one template; a failure of the step is that template's
    // alone and is reported, except running out of memory, which ends the batch.
    template <typename Step>
    static bool Guarded(TemplateReport& report, Step step) {
        try {
            step();
            return true;
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception& e) {
            report(e.what());
            return false;
        }
    }

    static bool Load(LayeredDocument& document, const std::filesystem::path& path, TemplateReport& report) {
        try {
            if (LoadFromFilePSD(document, path)) return true;
            report(ItemMessage(kUnreadable, path, kPsdHeaderRefused));
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception& e) {
            report(ItemMessage(kUnreadable, path, e.what()));
        }
        return false;
    }

    void WritePreview(LayeredDocument& document, PrepareHooks& hooks, const std::filesystem::path& preview,
                      TemplateReport& report) {
        try {
            hooks.ProcessMessages();
            document.SetLayersCurrent(0);
            hooks.ProcessMessages();
            FlattenToPreviewJpeg(document, preview, PageThreads(), [&hooks] { hooks.ProcessMessages(); });
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception& e) {
            report(std::string(kSaveFailed) + "\r" + preview.string() + "\r" + e.what());
        }
    }

    // A batch of one page at a time lends that page every core; pages in
    // parallel share them (see CoreShare).
    int PageThreads() const { return cores_.Threads(); }

    void PrepareDocument(LayeredDocument& document) const {
        document.Params().PSD_LoadLayers = true;
        document.Params().PSD_ReplaceLayers = true;
        // CMYK and L*a*b* templates keep their own channels, so that the
        // preview blends them there like flatten; placed photos are RGB and
        // drawing converts them into the template's space.
        document.Params().IsNativePixelFormat = true;
        document.Background = kPreparationBackground;
        EnsureBitmap(document);
    }

    void Close(std::optional<std::string_view> failure) {
        std::error_code ec;
        const std::filesystem::path output = std::filesystem::absolute(inputs_.installFolder / "Output", ec);
        const BatchClosing closing = CloseBatch(
            tally_, kPrepareWords, total_, (ec ? inputs_.installFolder / "Output" : output).lexically_normal(), failure);
        hooks_.ShowClosing(closing.message, closing.status);
    }

    void ResumeView() {
        if (suspended_.exchange(false)) hooks_.ResumeViewUpdates();
    }

    void Finish() {
        hooks_.RereadDestinationList();
        hooks_.SetBusyCursor(false);
    }

    void Pump() { hooks_.ProcessMessages(); }

    LayeredDocument& document_;
    const PrepareInputs& inputs_;
    PrepareHooks& hooks_;
    SamplePhotoList portrait_;
    SamplePhotoList landscape_;
    PictureDamage damage_;
    std::vector<TemplateResult> results_;
    BatchTally tally_;
    std::size_t total_ = 0;
    // Set by whichever template first loads; atomic as workers share it.
    std::atomic<bool> suspended_ = false;
    CoreShare cores_{CoreCount()};
};

}  // namespace

PrepareInputs PrepareInputs::ForFolder(const std::filesystem::path& installFolder, const std::filesystem::path& folder,
                                       std::vector<std::string> names, std::optional<std::uint64_t> seed) {
    PrepareInputs inputs;
    inputs.installFolder = installFolder;
    inputs.sourceFolder = folder;
    inputs.sourceNames = std::move(names);
    inputs.seed = seed;
    return inputs;
}

BatchTally PrepareTemplates(LayeredDocument& document, const PrepareInputs& inputs, PrepareHooks& hooks) {
    return Batch(document, inputs, hooks).Run();
}

}  // namespace pfg
