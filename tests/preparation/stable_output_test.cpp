// Fingerprints of everything a Prepare Templates step produces, taken before
// the hot paths were optimised: decoding, drawing, resampling and encoding
// may get faster, but never change a byte of a template, preview or photo.
// The JPEG values belong to libjpeg-turbo's integer DCT as Debian ships it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>

#include "imaging/jpeg_codec.h"
#include "imaging/layer_drawing.h"
#include "imaging/layers_merge_all.h"
#include "imaging/preview_jpeg.h"
#include "imaging/resample.h"
#include "io/file_bytes.h"
#include "io/input_stream.h"
#include "io/output_stream.h"
#include "preparation/sample_photos.h"
#include "preparation/tag_placeholders.h"
#include "psd/psd_loader.h"
#include "psd/psd_saver.h"
#include "support/temp_dir.h"

namespace pfg {
namespace {

// FNV-1a, 64 bits: any changed byte changes the value.
class Fingerprint {
public:
    void Add(std::span<const std::uint8_t> bytes) {
        for (std::uint8_t b : bytes) hash_ = (hash_ ^ b) * 0x100000001B3ull;
    }
    void Add(std::int64_t value) {
        for (int i = 0; i < 8; ++i) Add(std::span<const std::uint8_t>{{static_cast<std::uint8_t>(value >> (8 * i))}});
    }
    void Add(const LayerImage& image) {
        Add(image.Width());
        Add(image.Height());
        Add(static_cast<std::int64_t>(image.Format()));
        Add(image.Pixels());
        if (const AlphaChannel* alpha = image.AlphaOrNull()) Add(alpha->Data());
    }
    std::uint64_t Value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xCBF29CE484222325ull;
};

std::uint64_t Hash(std::span<const std::uint8_t> bytes) {
    Fingerprint f;
    f.Add(bytes);
    return f.Value();
}

std::uint64_t Hash(const LayerImage& image) {
    Fingerprint f;
    f.Add(image);
    return f.Value();
}

// Noise with runs in it, so that PackBits emits literals, repeats and both
// kinds of packet boundary.
class Bytes {
public:
    explicit Bytes(std::uint32_t seed) : state_(seed) {}
    std::uint8_t Next() {
        state_ = state_ * 1664525u + 1013904223u;
        const std::uint32_t v = state_ >> 24;
        if (v < 64) return last_;  // a quarter of the bytes repeat the previous one
        last_ = static_cast<std::uint8_t>(v);
        return last_;
    }
    void Fill(std::span<std::uint8_t> out) {
        for (auto& b : out) b = Next();
    }

private:
    std::uint32_t state_;
    std::uint8_t last_ = 0;
};

LayerImage NoisyImage(int w, int h, bool alpha, std::uint32_t seed) {
    LayerImage image(w, h, PixelFormat::pf24RGB);
    Bytes bytes(seed);
    bytes.Fill(image.Pixels());
    if (alpha) {
        bytes.Fill(image.Alpha().Data());
        image.Alpha().SetFull(false);
    }
    return image;
}

Layer& Add(LayeredDocument& document) {
    document.LayersInsert(document.LayersCount(), std::make_unique<Layer>());
    return document.Layers(document.LayersCount() - 1);
}

// A small page with what the real ones hold: an opaque noisy background, a
// translucent layer, frames with masks (one reaching past the page, one
// without a mask), a cropped layer and a hidden one.
LayeredDocument MakePage() {
    LayeredDocument document;
    document.Background = {222, 227, 243};
    document.Layers(0).Image = NoisyImage(301, 203, false, 1);
    Layer& ribbon = Add(document);
    ribbon.Image = NoisyImage(301, 40, true, 2);
    ribbon.PosY = 30;
    ribbon.Opacity = 0.8;
    struct Frame {
        int x, y, w, h;
        bool masked;
    };
    const Frame frames[] = {{10, 10, 140, 90, true}, {160, 12, 60, 130, true}, {230, 120, 90, 100, true},
                            {20, 110, 70, 50, false}};
    std::uint32_t seed = 10;
    for (const Frame& f : frames) {
        Layer& frame = Add(document);
        frame.Image = NoisyImage(f.w, f.h, false, seed++);
        frame.PosX = f.x;
        frame.PosY = f.y;
        if (!f.masked) continue;
        Layer& mask = Add(document);
        mask.Image.Allocate(f.w, f.h, PixelFormat::pf8g);
        for (int y = 0; y < f.h; ++y) {
            for (int x = 0; x < f.w; ++x) {
                const int edge = std::min({x, y, f.w - 1 - x, f.h - 1 - y});
                mask.Image.Row(y)[x] = static_cast<std::uint8_t>(std::min(255, 9 * edge));
            }
        }
        mask.PosX = f.x;
        mask.PosY = f.y;
        mask.IsMask = true;
        mask.Visible = false;
    }
    Layer& cropped = Add(document);
    cropped.Image = NoisyImage(80, 80, true, 30);
    cropped.PosX = 260;
    cropped.PosY = -20;
    cropped.Cropped = true;
    cropped.Opacity = 0.5;
    Layer& hidden = Add(document);
    hidden.Image = NoisyImage(20, 20, false, 31);
    hidden.Visible = false;
    document.Params().Width = 301;
    document.Params().Height = 203;
    return document;
}

void ConvertMaskToGrey(Layer& layer) {
    LayerImage grey(layer.Width(), layer.Height(), PixelFormat::pf8g);
    for (int y = 0; y < grey.Height(); ++y) {
        for (int x = 0; x < grey.Width(); ++x) grey.Row(y)[x] = layer.Image.Row(y)[3 * x];
    }
    layer.Image = std::move(grey);
    layer.IsMask = true;
    layer.Visible = false;
}

std::vector<std::uint8_t> SavedBytes(LayeredDocument& document) {
    MemoryOutputStream out;
    SaveToStreamPSD(document, out);
    return out.Data();
}

TEST(StableOutput, PsdSaveLoadAndFlattenKeepTheirBytes) {
    std::vector<std::uint8_t> saved;
    // Layer blocks packed ahead and strips drawn ahead on other threads: the one-thread bytes.
    for (int threads : {1, 2, 3, 4}) {
        SCOPED_TRACE(threads);
        LayeredDocument page = MakePage();
        TagPlaceholders(page);
        page.Params().PSD_Threads = threads;
        saved = SavedBytes(page);
        EXPECT_EQ(Hash(saved), 13085766756047726901ull) << "PSD save";
    }

    LayeredDocument loaded;
    loaded.Params().PSD_LoadLayers = true;
    loaded.Params().PSD_ReplaceLayers = true;
    MemoryInputStream in(saved, "page.psd");
    ASSERT_TRUE(LoadFromStreamPSD(loaded, in));
    Fingerprint layers;
    for (int i = 0; i < loaded.LayersCount(); ++i) {
        const Layer& layer = loaded.Layers(i);
        layers.Add(layer.Image);
        layers.Add(layer.PosX);
        layers.Add(layer.PosY);
        layers.Add(layer.IsMask);
    }
    EXPECT_EQ(layers.Value(), 2786664943306120363ull) << "loaded layers";

    loaded.Background = {222, 227, 243};
    LayersMergeAll(loaded);
    EXPECT_EQ(Hash(loaded.Layers(0).Image), 16612521116543830845ull) << "flattened page";
    JpegEncodeOptions preview;
    preview.quality = 70;
    preview.smoothing = 3;
    preview.previewSampling = true;
    preview.writeJfifDensity = true;
    const std::vector<std::uint8_t> jpeg = EncodeJpeg(loaded.Layers(0).Image, preview);
    EXPECT_EQ(Hash(jpeg), 13162065680197846827ull) << "preview JPEG";
    EXPECT_EQ(Hash(DecodeJpeg(jpeg, "preview")), 13926731567680462278ull) << "decoded preview";
}

// A flatten may take layer 0's pixels as its canvas instead of copying them;
// whichever way it goes, the picture is the one DrawLayers gives.
TEST(StableOutput, FlattenGivesTheDrawnCanvasWhetherOrNotItTakesLayerZero) {
    struct Case {
        const char* name;
        void (*change)(LayeredDocument&);
    };
    const Case cases[] = {
        {"everything inside layer 0", [](LayeredDocument&) {}},
        {"opaque alpha plane on layer 0", [](LayeredDocument& d) { d.Layers(0).Image.Alpha(); }},
        {"translucent pixel on layer 0", [](LayeredDocument& d) { d.Layers(0).Image.Alpha().Row(5)[7] = 17; }},
        {"layer 0 at 99 %", [](LayeredDocument& d) { d.Layers(0).Opacity = 0.99; }},
        {"hidden layer 0", [](LayeredDocument& d) { d.Layers(0).Visible = false; }},
        {"layer reaching past layer 0", [](LayeredDocument& d) { d.Layers(2).PosX = 280; }},
        {"mask above layer 0",
         [](LayeredDocument& d) {
             auto mask = std::make_unique<Layer>();
             mask->Image = NoisyImage(50, 50, false, 60);
             ConvertMaskToGrey(*mask);
             d.LayersInsert(1, std::move(mask));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayeredDocument page = MakePage();
        for (int i : {6, 7}) {  // the frame that hangs over the edge and its mask, brought inside
            page.Layers(i).PosX = 200;
            page.Layers(i).PosY = 100;
        }
        c.change(page);
        const LayerImage want = DrawLayers(page);
        LayersMergeAll(page);
        EXPECT_EQ(Hash(page.Layers(0).Image), Hash(want));
    }
}

TEST(StableOutput, ResamplingKeepsItsPixels) {
    struct Case {
        const char* name;
        int w, h;
        ResampleFilter filter;
        std::uint64_t want;
    };
    const Case cases[] = {
        {"nearest down", 41, 27, ResampleFilter::NearestNeighbour, 8617449206548004446ull},
        {"nearest up", 250, 131, ResampleFilter::NearestNeighbour, 5191347575300139389ull},
        {"cubic down", 41, 27, ResampleFilter::CubicBSpline, 5712184663558266204ull},
        {"cubic up", 250, 131, ResampleFilter::CubicBSpline, 6712934097129543623ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayerImage image = NoisyImage(97, 61, true, 40);
        ResampleImage(image, c.w, c.h, c.filter);
        EXPECT_EQ(Hash(image), c.want);
    }
}

// The photo placement path as the batch runs it: files decoded, fitted with
// the nearest-neighbour filter, and the frames flattened under their masks.
// Taken again when photos began to be decoded at the scale they are shown
// (the frames here take them at 1/4, 1/2 and whole): their pixels changed on
// purpose then, and are to stay from there on.
TEST(StableOutput, PlacedPhotosKeepTheirPixels) {
    test::TempDir dir;
    std::filesystem::create_directories(dir / "Landscape");
    std::filesystem::create_directories(dir / "Portrait");
    JpegEncodeOptions photo;
    photo.quality = 90;
    WriteFileReplacing(dir / "Landscape" / "a.jpg", EncodeJpeg(NoisyImage(300, 200, false, 50), photo));
    WriteFileReplacing(dir / "Portrait" / "b.jpg", EncodeJpeg(NoisyImage(133, 211, false, 51), photo));
    const SamplePhotoList portrait{dir / "Portrait", {"b.jpg"}};
    const SamplePhotoList landscape{dir / "Landscape", {"a.jpg"}};
    // Photos decoded ahead on other threads must not change a pixel.
    for (int threads : {1, 2, 4}) {
        SCOPED_TRACE(threads);
        LayeredDocument page = MakePage();
        TagPlaceholders(page);
        RandomSource random(7);
        PictureDamage batchDamage;
        DamageLog damage{batchDamage, {}};
        PlaceSamplePhotos(page, portrait, landscape, PhotoFilter::NearestNeighbour, random, damage, {}, threads);
        Fingerprint frames;
        for (int i = 0; i < page.LayersCount(); ++i) frames.Add(page.Layers(i).Image);
        EXPECT_EQ(frames.Value(), 849878794491865245ull) << "placed photos";
        LayersMergeAll(page);
        EXPECT_EQ(Hash(page.Layers(0).Image), 8868497729009983985ull) << "flattened with photos";
    }
}

// The preview drawn on one thread while another encodes its finished rows,
// and the view's picture drawn in bands: the bytes of the one-thread run.
TEST(StableOutput, PreviewAndPictureKeepTheirBytesOnEveryThreadCount) {
    LayeredDocument page = MakePage();
    TagPlaceholders(page);
    const std::vector<std::uint8_t> saved = SavedBytes(page);
    test::TempDir dir;
    for (int threads : {1, 2, 3, 8}) {
        SCOPED_TRACE(threads);
        LayeredDocument loaded;
        loaded.Params().PSD_LoadLayers = true;
        loaded.Params().PSD_ReplaceLayers = true;
        MemoryInputStream in(saved, "page.psd");
        ASSERT_TRUE(LoadFromStreamPSD(loaded, in));
        loaded.Background = {222, 227, 243};
        EXPECT_EQ(Hash(DrawLayers(loaded, DocumentPage(loaded), threads)), 16612521116543830845ull) << "picture";
        FlattenToPreviewJpeg(loaded, dir / "preview.jpg", threads);
        EXPECT_EQ(loaded.LayersCount(), 1);
        EXPECT_EQ(Hash(loaded.Layers(0).Image), 16612521116543830845ull) << "flattened page";
        EXPECT_EQ(Hash(ReadFileBytes(dir / "preview.jpg", 1 << 20)), 13162065680197846827ull) << "preview JPEG";
    }
}

}  // namespace
}  // namespace pfg
