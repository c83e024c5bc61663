#include "spreads/generate_thumbnail.h"

#include <exception>
#include <new>
#include <string>

#include "imaging/layers_merge_all.h"
#include "imaging/picture_loader.h"
#include "imaging/preview_jpeg.h"
#include "imaging/resample.h"
#include "preparation/sample_photos.h"
#include "psd/psd_loader.h"

namespace pfg {

namespace {

constexpr RgbColor kSpreadBackground{128, 128, 128};

// Blank once leading and trailing blanks and control characters are removed.
bool IsBlank(const std::filesystem::path& path) {
    for (const char c : path.string()) {
        if (static_cast<unsigned char>(c) > ' ') return false;
    }
    return true;
}

// The loader refuses a current layer without pixels, and a fresh document has
// none; the view's cleared picture is one pixel of the background colour.
void ResetPicture(LayeredDocument& document) {
    document.LayersClear();
    Layer& base = document.Layers(0);
    if (base.Image.IsEmpty()) {
        base.Image.Allocate(1, 1, PixelFormat::pf24RGB);
        base.Image.Fill(document.Background);
    }
}

// False, with the template noted in `damage`, when it cannot be read: a spread
// of one page and a grey half is no thumbnail of the pair.
bool LoadTemplate(LayeredDocument& document, const std::filesystem::path& file, DamageLog& damage) {
    if (damage.Known(file)) return false;
    try {
        if (LoadFromFilePSD(document, file)) return true;
        damage.Found(file, kUnreadableTemplateLead, kPsdHeaderRefused, true);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        damage.Found(file, kUnreadableTemplateLead, e.what(), true);
    }
    return false;
}

bool LoadTemplates(LayeredDocument& document, const ThumbnailPaths& paths, SpreadHooks& hooks, DamageLog& damage) {
    IOParams& params = document.Params();
    params.PSD_LoadLayers = true;
    params.PSD_ReplaceLayers = true;
    // CMYK and L*a*b* pages are blended in their own channels, as flatten does.
    params.IsNativePixelFormat = true;
    if (!LoadTemplate(document, paths.leftTemplate, damage)) return false;
    hooks.ProcessMessages();
    params.PSD_ReplaceLayers = false;
    if (!LoadTemplate(document, paths.rightTemplate, damage)) return false;
    hooks.ProcessMessages();
    return true;
}

void PlacePhotos(LayeredDocument& document, const std::filesystem::path& installFolder, RandomSource& random,
                 SpreadHooks& hooks, DamageLog& damage) {
    const auto portraitFolder = installFolder / "Photos" / "Portrait";
    const auto landscapeFolder = installFolder / "Photos" / "Landscape";
    // The message names the folders looked for and not found.
    std::string missing;
    for (const auto& folder : {portraitFolder, landscapeFolder}) {
        if (!std::filesystem::is_directory(folder)) missing += "\r" + folder.string();
    }
    if (!missing.empty()) {
        hooks.ShowMessage("Cannot place Photos as required FOLDERS do not Exist" + missing);
        return;
    }
    const auto portrait = SamplePhotoList::FromFolder(portraitFolder);
    const auto landscape = SamplePhotoList::FromFolder(landscapeFolder);
    hooks.ProcessMessages();
    PlaceSamplePhotos(document, portrait, landscape, PhotoFilter::CubicBSpline, random, damage,
                      [&hooks] { hooks.ProcessMessages(); });
}

// Layer 0 takes the background stretched to its own size (aspect not kept)
// and every attribute of a fresh layer, so it ends at 0,0, opaque and visible.
void PutBackground(LayeredDocument& document, const std::filesystem::path& background, SpreadHooks& hooks) {
    document.SetLayersCurrent(0);
    if (background.empty()) return;
    Layer& base = document.Layers(0);
    Layer picture;
    // A JPEG background is decoded no larger than the page needs.
    const FitSize pageSize = [&base](int, int) { return std::pair{base.Width(), base.Height()}; };
    picture.Image = LoadPictureFitted(background, DefaultPictureFormats(), pageSize, ResampleFilter::CubicBSpline);
    hooks.ProcessMessages();
    base.Visible = true;
    base.Assign(picture);
    base.Locked = true;
}

bool Compose(SpreadHooks& hooks, const std::filesystem::path& installFolder, const ThumbnailPaths& paths,
             RandomSource& random, DamageLog& damage, const std::function<void()>& templatesRead) {
    LayeredDocument& document = hooks.SpreadDocument();
    document.Background = kSpreadBackground;
    ResetPicture(document);
    if (!LoadTemplates(document, paths, hooks, damage)) {
        // The view shows no half-loaded spread.
        ResetPicture(document);
        return false;
    }
    if (templatesRead) templatesRead();
    PlacePhotos(document, installFolder, random, hooks, damage);
    PutBackground(document, paths.background, hooks);
    hooks.FitView();
    hooks.ProcessMessages();
    // The thumbnail is the spread page, layer 0: what reaches past it is cut.
    LayersMergeAll(document, LayerRect(document.Layers(0)));
    hooks.ProcessMessages();
    SavePreviewJpeg(document, paths.thumbnail);
    hooks.ProcessMessages();
    return true;
}

}  // namespace

bool GenerateThumbnail(SpreadHooks& hooks, const std::filesystem::path& installFolder, const ThumbnailPaths& paths,
                       RandomSource& random, DamageLog& damage, const std::function<void()>& templatesRead) noexcept {
    try {
        if (IsBlank(paths.leftTemplate) || IsBlank(paths.rightTemplate) || IsBlank(paths.thumbnail)) {
            hooks.ShowMessage("Cannot generate thumbnail for these files:\r" + paths.leftTemplate.string() + "\r" +
                              paths.rightTemplate.string() + "\r" + paths.thumbnail.string());
            return true;
        }
        try {
            return Compose(hooks, installFolder, paths, random, damage, templatesRead);
        } catch (const std::exception& e) {
            hooks.ShowMessage(std::string("Error while generating thumbnail\r") + e.what());
        } catch (...) {
            hooks.ShowMessage("Error while generating thumbnail\runknown error");
        }
    } catch (...) {
        // A hook that fails while reporting has nowhere left to report to; the
        // batch goes on with the next pair.
    }
    return true;
}

}  // namespace pfg
