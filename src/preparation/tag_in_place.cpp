#include "preparation/tag_in_place.h"

#include "io/error.h"
#include "io/file_byte_patch.h"
#include "psd/psd_write_layer_record.h"

namespace pfg {
namespace {

std::string LayerLabel(int index, const Layer& layer) {
    return "layer " + std::to_string(index) + " '" + layer.Name + "'";
}

// Like a save, the step ends with 100 and the finish-work event, so a
// window's progress bar goes back to rest also when it fails.
class ProgressReport {
public:
    explicit ProgressReport(const LayeredDocument& document) : document_(document) {}
    ~ProgressReport() {
        document_.ReportProgress(100);
        document_.ReportFinishWork();
    }
    ProgressReport(const ProgressReport&) = delete;
    ProgressReport& operator=(const ProgressReport&) = delete;

private:
    const LayeredDocument& document_;
};

}  // namespace

TagInPlace::TagInPlace(std::filesystem::path file) : file_(std::move(file)) {
    // A file that cannot be examined will not load either; the load says why.
    try {
        identity_ = FileIdentity::Of(file_);
    } catch (const Error&) {
    }
}

void TagInPlace::NoteLoaded(const LayeredDocument& document) {
    loaded_.clear();
    for (int i = 0; i < document.LayersCount(); ++i) {
        const Layer& layer = document.Layers(i);
        loaded_.push_back({layer.Opacity, layer.OpacityByteOffset});
    }
}

std::optional<std::string> TagInPlace::Write(const LayeredDocument& document) const {
    const ProgressReport progress(document);
    if (static_cast<std::size_t>(document.LayersCount()) != loaded_.size()) {
        throw Error(ErrorKind::Internal, file_.string() + ": the layers changed between loading and tagging");
    }
    std::vector<BytePatch> patches;
    for (int i = 0; i < document.LayersCount(); ++i) {
        const Layer& layer = document.Layers(i);
        const LoadedLayer& was = loaded_[static_cast<std::size_t>(i)];
        if (layer.Opacity == was.opacity) continue;
        if (!was.opacityByteOffset) {
            return LayerLabel(i, layer) + " has no opacity byte in the file to hold its marker; nothing was written";
        }
        // The bytes a whole save would store, so a marker reads back the same.
        const BytePatch patch{*was.opacityByteOffset, PsdOpacityByte(was.opacity), PsdOpacityByte(layer.Opacity)};
        if (patch.after != patch.before) patches.push_back(patch);
    }
    if (patches.empty()) return std::nullopt;
    if (!identity_) return "the file could not be examined before it was loaded; nothing was written";
    const auto change = PatchFileBytes(file_, *identity_, patches, [&](std::size_t written) {
        document.ReportProgress(static_cast<int>(written * 100 / patches.size()));
    });
    if (change) return "the file changed during the batch (" + *change + "); nothing was written";
    return std::nullopt;
}

}  // namespace pfg
