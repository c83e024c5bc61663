#include "preparation/prepare_templates.h"

#include <atomic>
#include <exception>
#include <memory>
#include <system_error>

#include "document/error.h"
#include "imaging/layers_merge_all.h"
#include "imaging/preview_jpeg.h"
#include "preparation/prepare_hooks_recorder.h"
#include "preparation/preview_paths.h"
#include "preparation/random_source.h"
#include "preparation/sample_photos.h"
#include "preparation/tag_placeholders.h"
#include "psd/psd_loader.h"
#include "psd/psd_saver.h"

namespace pfg {

// The message texts are the ones users and their support notes know, spelling included.
namespace {
constexpr char kNoFiles[] = "There are no Files to Process";
constexpr char kVanished[] = "Cannot locate source file or desitnation directory";
constexpr char kUnreadable[] = "Cannot read template file:";
constexpr char kFolderFailed[] = "Error while creating Directory.";
constexpr char kSaveFailed[] = "Erro while trying to save to Destination Folder";
constexpr char kCompleted[] = "Completed processing all files";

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

class Batch {
public:
    Batch(LayeredDocument& document, const PrepareInputs& inputs, PrepareHooks& hooks)
        : document_(document), inputs_(inputs), hooks_(hooks) {}

    PrepareOutcome Run() {
        hooks_.SetBusyCursor(true);
        Pump();
        try {
            return RunSteps();
        } catch (const std::exception& e) {
            // Release what the batch holds before the report, so the window is
            // usable while the message is up.
            if (suspended_) hooks_.ResumeViewUpdates();
            hooks_.SetBusyCursor(false);
            hooks_.ShowMessage(e.what());
            return PrepareOutcome::EndedByError;
        }
    }

private:
    PrepareOutcome RunSteps() {
        portrait_ = SamplePhotoList::FromFolder(inputs_.installFolder / "Photos" / "Portrait");
        landscape_ = SamplePhotoList::FromFolder(inputs_.installFolder / "Photos" / "Landscape");
        Pump();
        PrepareDocument(document_);
        const std::size_t count = inputs_.sourceNames().size();
        if (count == 0) {
            hooks_.ShowMessage(kNoFiles);
            Finish();
            return PrepareOutcome::NothingToProcess;
        }
        if (inputs_.jobs > 1) {
            RunInParallel(count);
        } else {
            for (std::size_t i = 0; i < count; ++i) {
                if (inputs_.shard.Holds(i)) ProcessTemplate(i, document_, hooks_);
            }
        }
        if (suspended_) hooks_.ResumeViewUpdates();
        suspended_ = false;
        hooks_.ShowMessage(kCompleted);
        hooks_.SetStatus("");
        Finish();
        return PrepareOutcome::Completed;
    }

    // One document per worker and one recorder per template; the window's
    // hooks only ever see the recorders' replays, on this thread.
    void RunInParallel(std::size_t count) {
        std::vector<std::unique_ptr<LayeredDocument>> documents;
        for (int w = 0; w < inputs_.jobs; ++w) {
            documents.push_back(std::make_unique<LayeredDocument>());
            PrepareDocument(*documents.back());
        }
        std::vector<PrepareHooksRecorder> recorders(count);
        RunBatchItems(
            count, inputs_.shard, inputs_.jobs,
            [&](std::size_t item, int worker) { ProcessTemplate(item, *documents[worker], recorders[item]); },
            [&](std::size_t item) {
                recorders[item].ReplayInto(hooks_);
                Pump();
            });
    }

    void ProcessTemplate(std::size_t index, LayeredDocument& document, PrepareHooks& hooks) {
        const std::vector<std::string> names = inputs_.sourceNames();
        const std::filesystem::path folder = inputs_.sourceFolder();
        hooks.SetStatus("Processing File: " + std::to_string(index + 1) + " of " + std::to_string(names.size()));
        hooks.ProcessMessages();
        std::error_code ec;
        // The list may have shrunk under the batch; a missing item is a vanished file.
        if (index >= names.size() || !std::filesystem::exists(folder / names[index], ec)) {
            hooks.ShowMessage(kVanished);
            return;
        }
        const std::filesystem::path path = folder / names[index];
        if (!suspended_.exchange(true)) hooks.SuspendViewUpdates();
        // A refused file leaves a cleared document; writing that back would
        // destroy the template.
        if (!LoadFromFilePSD(document, path)) {
            hooks.ShowMessage(std::string(kUnreadable) + "\r" + path.string());
            return;
        }
        const PlaceholderCounts counts = TagPlaceholders(document);
        SaveToFilePSD(document, path);
        RandomSource random(inputs_.seed ? RandomSource::ItemSeed(*inputs_.seed, index) : RandomSource::ClockSeed());
        PlaceSamplePhotos(document, portrait_, landscape_, PhotoFilter::NearestNeighbour, random,
                          [&hooks] { hooks.ProcessMessages(); });
        const std::filesystem::path countFolder = CountFolderPath(inputs_.installFolder, counts);
        try {
            MakeFolderChain(countFolder);
        } catch (const std::exception& e) {
            hooks.ShowMessage(std::string(kFolderFailed) + "\r" + e.what());
        }
        WritePreview(document, hooks, countFolder / PreviewFileName(names[index]));
    }

    void WritePreview(LayeredDocument& document, PrepareHooks& hooks, const std::filesystem::path& preview) {
        try {
            hooks.ProcessMessages();
            document.SetLayersCurrent(0);
            hooks.ProcessMessages();
            LayersMergeAll(document);
            hooks.ProcessMessages();
            SavePreviewJpeg(document, preview, [&hooks] { hooks.ProcessMessages(); });
        } catch (const std::exception& e) {
            hooks.ShowMessage(std::string(kSaveFailed) + "\r" + preview.string() + "\r" + e.what());
        }
    }

    static void PrepareDocument(LayeredDocument& document) {
        document.Params().PSD_LoadLayers = true;
        document.Params().PSD_ReplaceLayers = true;
        document.Background = kPreparationBackground;
        EnsureBitmap(document);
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
    // Set by whichever template first loads; atomic as workers share it.
    std::atomic<bool> suspended_ = false;
};

}  // namespace

PrepareInputs PrepareInputs::ForFolder(const std::filesystem::path& installFolder, const std::filesystem::path& folder,
                                       std::vector<std::string> names, std::optional<std::uint64_t> seed) {
    PrepareInputs inputs;
    inputs.installFolder = installFolder;
    inputs.sourceFolder = [folder] { return folder; };
    inputs.sourceNames = [names = std::move(names)] { return names; };
    inputs.seed = seed;
    return inputs;
}

PrepareOutcome PrepareTemplates(LayeredDocument& document, const PrepareInputs& inputs, PrepareHooks& hooks) {
    return Batch(document, inputs, hooks).Run();
}

}  // namespace pfg
