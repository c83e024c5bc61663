#include "preparation/sample_photos.h"

#include <cstdint>
#include <exception>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "document/error.h"
#include "imaging/picture_loader.h"
#include "preparation/folder_listing.h"
#include "preparation/opacity_markers.h"
#include "psd/psd_picture_format.h"

namespace pfg {

SamplePhotoList SamplePhotoList::FromFolder(const std::filesystem::path& folder) {
    return SamplePhotoList{folder, ListPictureFiles(folder)};
}

namespace {

enum class FitSide { Width, Height };

// other x target / fitted, truncated towards zero and at least 1, in 64 bits
// so that a huge photo and a wide frame cannot wrap.
int ScaledSide(int other, int target, int fitted, const std::filesystem::path& file) {
    const std::int64_t scaled = static_cast<std::int64_t>(other) * target / fitted;
    if (scaled > std::numeric_limits<int>::max()) {
        throw Error(ErrorKind::Limit, file.string() + ": scaled side " + std::to_string(scaled) +
                                          " pixels exceeds the limit of " +
                                          std::to_string(std::numeric_limits<int>::max()));
    }
    return scaled < 1 ? 1 : static_cast<int>(scaled);
}

// Places the photo; false, with the photo noted in `damage`, when it cannot be decoded.
bool PlacePhoto(Layer& frame, const std::filesystem::path& file, FitSide side, PhotoFilter filter,
                DamageLog& damage) {
    if (damage.Known(file)) return false;
    const int posX = frame.PosX;
    const int posY = frame.PosY;
    const int target = side == FitSide::Width ? frame.Width() : frame.Height();
    // A frame without pixels takes nothing, so its photo is not even read.
    if (target < 1) return true;
    const FitSize fit = [&](int w, int h) {
        return side == FitSide::Width ? std::pair{target, ScaledSide(h, target, w, file)}
                                      : std::pair{ScaledSide(w, target, h, file), target};
    };
    Layer photo;
    try {
        // Decoded straight to the frame's size: a six-megapixel photo never sits
        // in memory whole next to the template.
        photo.Image = LoadPictureFitted(file, AllPictureFormats(), fit, filter);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        damage.Found(file, kDamagedPhotoLead, e.what());
        return false;
    }
    // A file that decodes to nothing leaves the frame as it was: still a valid layer.
    if (photo.Image.IsEmpty()) return true;
    // The photo takes the frame's place in the stack: how the frame meets the
    // layers below it (blend mode, clipping, enclosing folders) stays, and so
    // does its vector mask, which now shapes the photo.
    std::optional<VectorMask> vector = std::move(frame.Vector);
    if (vector) vector->InPixels = false;
    std::string blendMode = std::move(frame.BlendMode);
    const bool clipped = frame.Clipped;
    std::vector<LayerGroup> groups = std::move(frame.Groups);
    frame.Assign(photo);
    frame.PosX = posX;
    frame.PosY = posY;
    frame.BlendMode = std::move(blendMode);
    frame.Clipped = clipped;
    frame.Groups = std::move(groups);
    frame.Vector = std::move(vector);
    return true;
}

int DrawFrom(const SamplePhotoList& list, RandomSource& random) {
    if (list.names.empty()) return -1;
    if (list.names.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw Error(ErrorKind::Limit, list.folder.string() + ": " + std::to_string(list.names.size()) +
                                          " photos exceed the limit of " +
                                          std::to_string(std::numeric_limits<int>::max()));
    }
    return random.Draw(static_cast<int>(list.names.size()));
}

}  // namespace

void PlaceSamplePhotos(LayeredDocument& document, const SamplePhotoList& portrait,
                       const SamplePhotoList& landscape, PhotoFilter filter, RandomSource& random,
                       DamageLog& damage, const std::function<void()>& pump) {
    for (int i = 1; i < document.LayersCount(); ++i) {
        // Both draws happen for every layer, frame or not, so that the photos a
        // seed gives depend only on the layer count and the list sizes.
        const int portraitIndex = DrawFrom(portrait, random);
        const int landscapeIndex = DrawFrom(landscape, random);
        Layer& layer = document.Layers(i);
        const int percent = OpacityPercent(layer);
        if (layer.IsMask || !layer.Visible) continue;
        const SamplePhotoList* list = nullptr;
        int index = -1;
        FitSide side = FitSide::Width;
        if (percent == LandscapeMarker && landscapeIndex >= 0) {
            list = &landscape;
            index = landscapeIndex;
        } else if (percent == PortraitMarker && portraitIndex >= 0) {
            list = &portrait;
            index = portraitIndex;
            side = FitSide::Height;
        }
        if (!list) continue;
        const auto place = [&](std::size_t k) {
            return PlacePhoto(layer, list->folder / list->names[k], side, filter, damage);
        };
        if (!place(static_cast<std::size_t>(index))) {
            DrawAgain(list->names.size(), static_cast<std::size_t>(index), static_cast<std::uint64_t>(i), place);
        }
        if (pump) pump();
    }
}

}  // namespace pfg
