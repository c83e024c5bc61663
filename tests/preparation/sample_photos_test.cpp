#include "preparation/sample_photos.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "imaging/jpeg_codec.h"
#include "io/error.h"
#include "io/file_bytes.h"
#include "support/temp_dir.h"

namespace pfg {
namespace {

const RgbColor kColors[] = {{200, 30, 30}, {30, 200, 30}, {30, 30, 200}, {220, 220, 40}, {200, 40, 200}};

void WritePhoto(const std::filesystem::path& file, int w, int h, RgbColor color) {
    LayerImage image(w, h, PixelFormat::pf24RGB);
    image.Fill(color);
    WriteFileReplacing(file, EncodeJpeg(image, {}));
}

// A folder of solid-colour photos; photo k has kColors[k], so a filled frame
// tells which photo it received.
SamplePhotoList MakeList(const std::filesystem::path& folder, int count, int w, int h) {
    std::filesystem::create_directories(folder);
    for (int k = 0; k < count; ++k) WritePhoto(folder / ("p" + std::to_string(k) + ".jpg"), w, h, kColors[k]);
    return SamplePhotoList::FromFolder(folder);
}

// -1 when the layer's top-left pixel matches no photo colour.
int PhotoIn(const Layer& layer) {
    const std::uint8_t* p = layer.Image.Row(0);  // blue, green, red
    for (int k = 0; k < 5; ++k) {
        const RgbColor& c = kColors[k];
        if (std::abs(p[2] - c.red) < 12 && std::abs(p[1] - c.green) < 12 && std::abs(p[0] - c.blue) < 12) return k;
    }
    return -1;
}

Layer& AddFrame(LayeredDocument& document, int w, int h, double opacity, int x = 0, int y = 0) {
    document.LayersInsert(document.LayersCount(), std::make_unique<Layer>());
    Layer& layer = document.Layers(document.LayersCount() - 1);
    layer.Image.Allocate(w, h, PixelFormat::pf24RGB);
    layer.Image.Fill({128, 128, 128});
    layer.Opacity = opacity;
    layer.PosX = x;
    layer.PosY = y;
    layer.Name = "frame";
    return layer;
}

LayeredDocument FramesDocument(int count, double opacity) {
    LayeredDocument document;
    document.Layers(0).Image.Allocate(8, 8, PixelFormat::pf24RGB);
    for (int i = 0; i < count; ++i) AddFrame(document, 12, opacity > 0.985 ? 8 : 16, opacity);
    return document;
}

class SamplePhotos : public ::testing::Test {
protected:
    test::TempDir dir_;
    SamplePhotoList none_{dir_.Path(), {}};
    PictureDamage batchDamage_;
    DamageLog damage_{batchDamage_, {}};
};

TEST_F(SamplePhotos, EveryNameOfTheListIsReachable) {
    for (int size : {1, 2, 3}) {
        SCOPED_TRACE("list of " + std::to_string(size));
        const SamplePhotoList landscape = MakeList(dir_ / ("l" + std::to_string(size)), size, 6, 4);
        std::set<int> seen;
        for (std::uint64_t seed = 0; seed < 4; ++seed) {
            LayeredDocument document = FramesDocument(20, 0.99);
            RandomSource random(seed);
            PlaceSamplePhotos(document, none_, landscape, PhotoFilter::NearestNeighbour, random, damage_);
            for (int i = 1; i < document.LayersCount(); ++i) seen.insert(PhotoIn(document.Layers(i)));
        }
        std::set<int> all;
        for (int k = 0; k < size; ++k) all.insert(k);
        EXPECT_EQ(seen, all);
    }
}

// The draws follow a fixed order: per layer index from 1, portrait then
// landscape, for every index whether or not it holds a frame; an empty list
// is not drawn from.
TEST_F(SamplePhotos, DrawsInTheFixedOrder) {
    const SamplePhotoList portrait = MakeList(dir_ / "portrait", 3, 4, 6);
    const SamplePhotoList landscape = MakeList(dir_ / "landscape", 5, 6, 4);
    struct Case {
        const char* name;
        const SamplePhotoList* portrait;
    };
    for (const Case& c : {Case{"both lists", &portrait}, Case{"empty portrait list", &none_}}) {
        SCOPED_TRACE(c.name);
        LayeredDocument document = FramesDocument(0, 1.0);
        for (int i = 0; i < 12; ++i) AddFrame(document, 12, 8, i % 3 == 0 ? 0.99 : i % 3 == 1 ? 0.98 : 1.0);
        RandomSource random(99);
        PlaceSamplePhotos(document, *c.portrait, landscape, PhotoFilter::NearestNeighbour, random, damage_);
        RandomSource replay(99);
        for (int i = 1; i < document.LayersCount(); ++i) {
            SCOPED_TRACE("layer " + std::to_string(i));
            const int p = c.portrait->names.empty() ? -1 : replay.Draw(3);
            const int l = replay.Draw(5);
            const int frame = (i - 1) % 3;
            const int want = frame == 0 ? l : frame == 1 ? p : -1;
            EXPECT_EQ(PhotoIn(document.Layers(i)), want);
        }
        EXPECT_EQ(random.Draw(1 << 30), replay.Draw(1 << 30)) << "the generator advanced by a different count";
    }
}

TEST_F(SamplePhotos, SizesPhotoToFrameAtItsTopLeftCorner) {
    struct Case {
        const char* name;
        int photoW, photoH, frameW, frameH;
        double marker;
        int wantW, wantH;
    };
    const Case cases[] = {
        {"landscape3000x2000", 3000, 2000, 600, 450, 0.99, 600, 400},
        {"portrait2000x3000", 2000, 3000, 500, 900, 0.98, 600, 900},
        {"enlarged100x80", 100, 80, 1000, 700, 0.99, 1000, 800},
        {"truncated7x3", 7, 3, 10, 5, 0.99, 10, 4},
        {"atLeastOnePixel", 1000, 1, 10, 5, 0.99, 10, 1},
        // Decoded at an eighth, which is the fitted size itself.
        {"anEighthExactly", 800, 600, 100, 80, 0.99, 100, 75},
        // Decoded at a quarter (751 x 500) and shrunk from there.
        {"oddSidesAtAQuarter", 3001, 1999, 377, 300, 0.99, 377, 251},
        {"portraitAtAnEighth", 1200, 1600, 90, 200, 0.98, 150, 200},
    };
    int n = 0;
    // The photo is decoded at the smallest scale that covers the frame; its
    // size and place must be the same with either filter.
    for (const PhotoFilter filter : {PhotoFilter::NearestNeighbour, PhotoFilter::CubicBSpline}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (filter == PhotoFilter::CubicBSpline ? ", cubic" : ", nearest"));
            const auto folder = dir_ / ("size" + std::to_string(n++));
            const SamplePhotoList list = MakeList(folder, 1, c.photoW, c.photoH);
            LayeredDocument document = FramesDocument(0, 1.0);
            AddFrame(document, c.frameW, c.frameH, c.marker, -7, 31);
            RandomSource random(1);
            int pumps = 0;
            PlaceSamplePhotos(document, list, list, filter, random, damage_, [&] { ++pumps; });
            const Layer& frame = document.Layers(1);
            EXPECT_EQ(frame.Width(), c.wantW);
            EXPECT_EQ(frame.Height(), c.wantH);
            EXPECT_EQ(frame.PosX, -7);
            EXPECT_EQ(frame.PosY, 31);
            EXPECT_EQ(frame.Opacity, 1.0);
            EXPECT_TRUE(frame.Name.empty());
            EXPECT_EQ(PhotoIn(frame), 0);
            EXPECT_EQ(pumps, 1);
        }
    }
}

// The photo takes the frame's place in the stack: how it meets the layers
// below stays (a multiply frame in a folder, clipped to the layer under it),
// and so does the frame's vector mask, which now has the photo to shape: a
// shape layer's stored pixels were shaped already, the photo's are not.
TEST_F(SamplePhotos, PhotoKeepsTheFramesBlendModeClippingFoldersAndVectorMask) {
    const SamplePhotoList list = MakeList(dir_ / "keep", 1, 12, 8);
    LayeredDocument document = FramesDocument(0, 1.0);
    Layer& frame = AddFrame(document, 12, 8, 0.99);
    frame.BlendMode = "mul ";
    frame.Clipped = true;
    LayerGroup folder;
    folder.Id = 4;
    folder.Name = "Version A";
    folder.BlendMode = "norm";
    frame.Groups = {folder};
    VectorMask shape;
    shape.BlockBytes = {0, 0, 0, 3, 0, 0, 0, 0};
    shape.InPixels = true;
    frame.Vector = shape;
    RandomSource random(1);
    PlaceSamplePhotos(document, list, list, PhotoFilter::NearestNeighbour, random, damage_);
    const Layer& filled = document.Layers(1);
    EXPECT_EQ(PhotoIn(filled), 0);
    EXPECT_EQ(filled.BlendMode, "mul ");
    EXPECT_TRUE(filled.Clipped);
    EXPECT_EQ(filled.Groups, std::vector<LayerGroup>{folder});
    ASSERT_TRUE(filled.Vector);
    EXPECT_EQ(filled.Vector->BlockBytes, shape.BlockBytes);
    EXPECT_FALSE(filled.Vector->InPixels);
}

TEST_F(SamplePhotos, FillsOnlyVisibleMarkedLayersAboveLayerZero) {
    const SamplePhotoList list = MakeList(dir_ / "one", 1, 6, 4);
    LayeredDocument document = FramesDocument(0, 1.0);
    document.Layers(0).Opacity = 0.99;
    AddFrame(document, 12, 8, 0.99).Visible = false;
    AddFrame(document, 12, 8, 0.99).IsMask = true;
    AddFrame(document, 12, 8, 0.97);
    AddFrame(document, 12, 8, 1.0);
    AddFrame(document, 12, 8, 0.99);  // no mask above it: still filled
    AddFrame(document, 8, 12, 0.98);  // empty portrait list: keeps pixels and marker
    RandomSource random(3);
    PlaceSamplePhotos(document, none_, list, PhotoFilter::NearestNeighbour, random, damage_);
    const double wantOpacity[] = {0.99, 0.99, 0.99, 0.97, 1.0, 1.0, 0.98};
    for (int i = 0; i < document.LayersCount(); ++i) {
        SCOPED_TRACE("layer " + std::to_string(i));
        EXPECT_EQ(PhotoIn(document.Layers(i)), i == 5 ? 0 : -1);
        EXPECT_EQ(document.Layers(i).Opacity, wantOpacity[i]);
    }
    EXPECT_EQ(document.Layers(6).Width(), 8);
    EXPECT_EQ(document.Layers(6).Name, "frame");
}

TEST_F(SamplePhotos, SameSeedGivesSamePhotos) {
    const SamplePhotoList portrait = MakeList(dir_ / "portrait", 4, 4, 6);
    const SamplePhotoList landscape = MakeList(dir_ / "landscape", 5, 6, 4);
    auto run = [&](std::uint64_t seed) {
        LayeredDocument document = FramesDocument(0, 1.0);
        for (int i = 0; i < 16; ++i) AddFrame(document, i % 2 ? 12 : 8, i % 2 ? 8 : 12, i % 2 ? 0.99 : 0.98);
        RandomSource random(seed);
        PlaceSamplePhotos(document, portrait, landscape, PhotoFilter::NearestNeighbour, random, damage_);
        std::vector<int> photos;
        for (int i = 1; i < document.LayersCount(); ++i) photos.push_back(PhotoIn(document.Layers(i)));
        return photos;
    };
    EXPECT_EQ(run(2024), run(2024));
    EXPECT_NE(run(2024), run(2025));
}

// A photo that cannot be decoded is noted once per file and the frame draws
// again from the rest of its list; a list with nothing left keeps the frames'
// own pixels. Which photo a frame ends with depends only on the files, not on
// what the batch found out before (another template, another thread).
TEST_F(SamplePhotos, DamagedPhotoIsNotedAndTheFrameDrawsAgain) {
    const auto folder = dir_ / "bad";
    std::filesystem::create_directories(folder);
    WritePhoto(folder / "a.jpg", 6, 4, kColors[1]);
    WritePhoto(folder / "c.jpg", 6, 4, kColors[2]);
    std::ofstream(folder / "b.jpg", std::ios::binary) << "\xFF\xD8\xFF\xE0\x00\x10JF";
    const SamplePhotoList list{folder, {"a.jpg", "b.jpg", "c.jpg", "missing.jpg"}};
    auto run = [&](PictureDamage& batch, int threads = 1) {
        LayeredDocument document = FramesDocument(30, 0.99);
        RandomSource random(5);
        DamageLog log{batch, {}};
        PlaceSamplePhotos(document, none_, list, PhotoFilter::NearestNeighbour, random, log, {}, threads);
        std::vector<int> photos;
        for (int i = 1; i < document.LayersCount(); ++i) photos.push_back(PhotoIn(document.Layers(i)));
        return std::pair{photos, log.met};
    };
    PictureDamage fresh;
    const auto [photos, met] = run(fresh);
    for (int photo : photos) EXPECT_TRUE(photo == 1 || photo == 2) << photo;
    std::set<std::filesystem::path> damaged;
    for (const DamagedPicture& picture : met) {
        damaged.insert(picture.file.filename());
        EXPECT_EQ(picture.lead, kDamagedPhotoLead);
        EXPECT_FALSE(picture.reason.empty());
    }
    EXPECT_EQ(damaged, (std::set<std::filesystem::path>{"b.jpg", "missing.jpg"}));
    std::vector<std::string> shown;
    const auto show = [&](std::string_view text) { shown.emplace_back(text); };
    EXPECT_EQ(fresh.ReportNew(met, show), 2u);
    EXPECT_EQ(fresh.ReportNew(met, show), 0u);
    EXPECT_EQ(shown.size(), 2u) << "each file is reported once per batch";

    // Photos decoded ahead on other threads: the same photos, the same notes in the same order.
    PictureDamage freshAhead;
    const auto [photosAhead, metAhead] = run(freshAhead, 3);
    EXPECT_EQ(photosAhead, photos);
    ASSERT_EQ(metAhead.size(), met.size());
    for (std::size_t i = 0; i < met.size(); ++i) EXPECT_EQ(metAhead[i].file, met[i].file);

    // The second run knows both files already and ends with the same photos.
    const auto [again, metAgain] = run(fresh);
    EXPECT_EQ(again, photos);
    EXPECT_FALSE(metAgain.empty());

    const SamplePhotoList broken{folder, {"b.jpg", "missing.jpg"}};
    LayeredDocument document = FramesDocument(3, 0.99);
    RandomSource random(5);
    PlaceSamplePhotos(document, none_, broken, PhotoFilter::NearestNeighbour, random, damage_);
    for (int i = 1; i < document.LayersCount(); ++i) {
        EXPECT_EQ(PhotoIn(document.Layers(i)), -1);
        EXPECT_EQ(document.Layers(i).Name, "frame") << "a frame with nothing left keeps its own pixels";
    }

    // With a reload, the frames' pixels go before any photo is decoded; those
    // left without a photo are handed to the reload, the filled ones are not.
    const SamplePhotoList good{folder, {"a.jpg"}};
    LayeredDocument page = FramesDocument(3, 0.99);
    for (int i = 0; i < 3; ++i) AddFrame(page, 8, 12, 0.98);
    RandomSource pageRandom(5);
    PictureDamage pageDamage;
    DamageLog pageLog{pageDamage, {}};
    std::vector<int> reloaded;
    PlaceSamplePhotos(page, good, broken, PhotoFilter::NearestNeighbour, pageRandom, pageLog, {}, 2,
                      [&](LayeredDocument& d, const std::vector<int>& layers) {
                          for (int i : layers) {
                              EXPECT_TRUE(d.Layers(i).Image.IsEmpty()) << i;
                              d.Layers(i).Image.Allocate(12, 8, PixelFormat::pf24RGB);
                          }
                          reloaded = layers;
                      });
    std::vector<int> unfilled;
    for (int i = 1; i < page.LayersCount(); ++i) {
        EXPECT_FALSE(page.Layers(i).Image.IsEmpty()) << i;
        if (page.Layers(i).Name == "frame") unfilled.push_back(i);
    }
    EXPECT_EQ(reloaded, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(unfilled, reloaded);
}

}  // namespace
}  // namespace pfg
