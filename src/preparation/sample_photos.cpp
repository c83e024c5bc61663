#include "preparation/sample_photos.h"

#include <cstdint>
#include <exception>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "batch/folder_listing.h"
#include "imaging/picture_loader.h"
#include "io/error.h"
#include "preparation/opacity_markers.h"
#include "preparation/photo_prefetch.h"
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

// The size a photo of w x h pixels takes in a frame whose fitted side is
// `target` pixels: that side, the other side in proportion.
FitSize FrameFit(int target, FitSide side, const std::filesystem::path& file) {
    return [target, side, file](int w, int h) {
        return side == FitSide::Width ? std::pair{target, ScaledSide(h, target, w, file)}
                                      : std::pair{ScaledSide(w, target, h, file), target};
    };
}

using PhotoDecode = std::function<LayerImage()>;

PhotoDecode DecodeFor(int target, const std::filesystem::path& file, FitSide side, PhotoFilter filter) {
    return [fit = FrameFit(target, side, file), file, filter] {
        // Decoded straight to the frame's size: a six-megapixel photo never sits
        // in memory whole next to the template.
        return LoadPictureFitted(file, AllPictureFormats(), fit, filter);
    };
}

// Places the photo that decode gives into a frame whose fitted side is
// `target` pixels; false, with the photo noted in `damage`, when it cannot be
// decoded.
bool PlacePhoto(Layer& frame, int target, const std::filesystem::path& file, DamageLog& damage,
                const PhotoDecode& decode) {
    if (damage.Known(file)) return false;
    const int posX = frame.PosX;
    const int posY = frame.PosY;
    // A frame without pixels takes nothing, so its photo is not even read.
    if (target < 1) return true;
    Layer photo;
    try {
        photo.Image = decode();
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
    // does its vector mask, which now shapes the photo. Its pixels are moved,
    // not copied: the frame's own go at once.
    std::optional<VectorMask> vector = std::move(frame.Vector);
    if (vector) vector->InPixels = false;
    std::string blendMode = std::move(frame.BlendMode);
    const bool clipped = frame.Clipped;
    std::vector<LayerGroup> groups = std::move(frame.Groups);
    LayerImage pixels = std::move(photo.Image);
    frame.Assign(photo);
    frame.Image = std::move(pixels);
    frame.PosX = posX;
    frame.PosY = posY;
    frame.BlendMode = std::move(blendMode);
    frame.Clipped = clipped;
    frame.Groups = std::move(groups);
    frame.Vector = std::move(vector);
    return true;
}

// A frame and the photo the random draws gave it.
struct Placement {
    int layer = 0;
    const SamplePhotoList* list = nullptr;
    std::size_t index = 0;
    FitSide side = FitSide::Width;
    int target = 0;         // the frame's fitted side, known before its pixels may go
    bool released = false;  // its pixels went before the photos were decoded
};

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
                       DamageLog& damage, const std::function<void()>& pump, int threads,
                       const FramePixelsReload& reload) {
    // Placing a photo changes only its own frame, so every frame and its
    // first photo are known before any is placed, and those photos can be
    // decoded ahead while earlier ones are placed.
    std::vector<Placement> placements;
    for (int i = 1; i < document.LayersCount(); ++i) {
        // Both draws happen for every layer, frame or not, so that the photos a
        // seed gives depend only on the layer count and the list sizes.
        const int portraitIndex = DrawFrom(portrait, random);
        const int landscapeIndex = DrawFrom(landscape, random);
        const Layer& layer = document.Layers(i);
        const int percent = OpacityPercent(layer);
        if (layer.IsMask || !layer.Visible) continue;
        if (percent == LandscapeMarker && landscapeIndex >= 0) {
            placements.push_back({i, &landscape, static_cast<std::size_t>(landscapeIndex), FitSide::Width,
                                  layer.Width()});
        } else if (percent == PortraitMarker && portraitIndex >= 0) {
            placements.push_back({i, &portrait, static_cast<std::size_t>(portraitIndex), FitSide::Height,
                                  layer.Height()});
        }
    }
    const auto fileOf = [](const Placement& p, std::size_t k) { return p.list->folder / p.list->names[k]; };
    std::vector<PhotoDecode> decodes;
    for (Placement& p : placements) {
        const std::filesystem::path file = fileOf(p, p.index);
        // A photo that will not be read is not decoded ahead either.
        const bool read = !damage.Known(file) && p.target >= 1;
        decodes.push_back(read ? DecodeFor(p.target, file, p.side, filter) : PhotoDecode{});
        // The frame's pixels are read by nothing once its photo comes: they
        // go before any photo is decoded, so that photos never sit in memory
        // beside the frames they replace.
        p.released = read && reload;
        if (p.released) document.Layers(p.layer).Image = LayerImage();
    }
    std::vector<int> unfilled;
    PhotoPrefetch prefetch(std::move(decodes), threads);
    for (std::size_t n = 0; n < placements.size(); ++n) {
        const Placement& p = placements[n];
        Layer& frame = document.Layers(p.layer);
        const auto place = [&](std::size_t k) {
            const std::filesystem::path file = fileOf(p, k);
            if (k == p.index) return PlacePhoto(frame, p.target, file, damage, [&] { return prefetch.Take(n); });
            return PlacePhoto(frame, p.target, file, damage, DecodeFor(p.target, file, p.side, filter));
        };
        if (!place(p.index)) DrawAgain(p.list->names.size(), p.index, static_cast<std::uint64_t>(p.layer), place);
        // A photo is never empty, so a released frame still empty got none.
        if (p.released && frame.Image.IsEmpty()) unfilled.push_back(p.layer);
        if (pump) pump();
    }
    if (!unfilled.empty()) reload(document, unfilled);
}

}  // namespace pfg
