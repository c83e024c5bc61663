/*
 * Loads whole PSD files, built in memory or written to disk, and checks how the loader behaves at
 * the document level. The tests cover whether a load replaces or appends layers, the locked
 * background added when the bottom layer is off the origin, the fallback to the composite,
 * progress and finish events, truncation and limit errors, and which file name the document keeps
 * after success or failure. RecordingEvents captures each progress percentage and counts finish
 * calls. Rgb wraps the builder's RGB layer with an alpha of 200, or with none (-1).
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "document/layered_document.h"
#include "io/error.h"
#include "io/input_stream.h"
#include "psd/psd_loader.h"
#include "support/psd_test_builder.h"
#include "support/temp_dir.h"

namespace pfg {
namespace {

using test::Bytes;
using test::TestLayer;
using test::TestPsd;

class RecordingEvents : public DocumentEvents {
public:
    void OnProgress(int percent) override { progress.push_back(percent); }
    void OnFinishWork() override { ++finished; }
    std::vector<int> progress;
    int finished = 0;
};

// The arguments run top, left, height, width, then the fill value and the name.
TestLayer Rgb(int top, int left, int h, int w, std::uint8_t value, const std::string& name, bool alpha = true) {
    return test::RgbLayer(top, left, h, w, value, name, alpha ? 200 : -1);
}

TEST(PsdLoad, ReplaceKeepsFileLayersInOrder) {
    LayeredDocument doc;
    test::UseLayerLoad(doc);
    ASSERT_TRUE(test::LoadPsdBytes(doc, test::BuildPsd(test::RgbDocument(4, 4, {Rgb(0, 0, 4, 4, 1, "a"), Rgb(1, 1, 2, 2, 2, "b")}))));
    ASSERT_EQ(doc.LayersCount(), 2);
    EXPECT_FALSE(doc.Layers(0).Locked);
    EXPECT_EQ(doc.Layers(1).Name, "b");
    // After a replacing load the current layer is the top one, index 1.
    EXPECT_EQ(doc.LayersCurrent(), 1);
    EXPECT_EQ(doc.Params().FileType, kFileTypePsd);
    EXPECT_EQ(doc.Params().Width, 4);
}

// The only layer starts at x = 10 on a 6 by 5 canvas, so the loader adds a locked, fully
// transparent 6 by 5 background beneath it. Its bottom-right alpha at (5, 4) is 0.
TEST(PsdLoad, MadeUpBackgroundWhenTheBottomLayerIsOffTheOrigin) {
    LayeredDocument doc;
    test::UseLayerLoad(doc);
    ASSERT_TRUE(test::LoadPsdBytes(doc, test::BuildPsd(test::RgbDocument(6, 5, {Rgb(0, 10, 2, 2, 1, "a")}))));
    ASSERT_EQ(doc.LayersCount(), 2);
    const Layer& background = doc.Layers(0);
    EXPECT_TRUE(background.Locked);
    EXPECT_EQ(background.PosX, 0);
    EXPECT_EQ(background.Width(), 6);
    EXPECT_EQ(background.Height(), 5);
    ASSERT_TRUE(background.Image.HasAlpha());
    EXPECT_EQ(background.Image.AlphaOrNull()->Row(4)[5], 0);
    EXPECT_EQ(doc.Layers(1).PosX, 10);
}

TEST(PsdLoad, FlatFileReplacesWithTheComposite) {
    for (std::uint16_t channels : {3, 4}) {
        SCOPED_TRACE(channels);
        LayeredDocument doc;
        test::UseLayerLoad(doc);
        ASSERT_TRUE(test::LoadPsdBytes(doc, test::BuildPsd(test::RgbDocument(3, 2, {}, channels))));
        ASSERT_EQ(doc.LayersCount(), 1);
        EXPECT_EQ(doc.Layers(0).Width(), 3);
        // Row(1)[8] is the last byte of the third pixel in row 1. It is checked for the
        // composite's fill value, 77.
        EXPECT_EQ(doc.Layers(0).Image.Row(1)[8], 77);
        EXPECT_EQ(doc.Layers(0).Image.HasAlpha(), channels == 4);
    }
}

TEST(PsdLoad, AppendLeavesExistingLayersAlone) {
    LayeredDocument doc;
    test::UseLayerLoad(doc);
    ASSERT_TRUE(test::LoadPsdBytes(doc, test::BuildPsd(test::RgbDocument(4, 4, {Rgb(0, 0, 4, 4, 1, "a"), Rgb(0, 0, 2, 2, 2, "b")}))));
    // After UseLayerLoad with false, the next loads add to the document's existing layers.
    test::UseLayerLoad(doc, false);
    ASSERT_TRUE(test::LoadPsdBytes(doc, test::BuildPsd(test::RgbDocument(4, 4, {Rgb(0, 0, 4, 4, 3, "c")}))));
    ASSERT_EQ(doc.LayersCount(), 3);
    EXPECT_EQ(doc.Layers(0).Name, "a");
    EXPECT_EQ(doc.Layers(1).Name, "b");
    EXPECT_TRUE(doc.Layers(1).Image.HasAlpha());  // the earlier top layer keeps its transparency
    EXPECT_EQ(doc.Layers(2).Name, "c");
    EXPECT_EQ(doc.LayersCurrent(), 2);

    // A file without layers lands in a new layer instead of over the current picture.
    ASSERT_TRUE(test::LoadPsdBytes(doc, test::BuildPsd(test::RgbDocument(3, 3, {}))));
    ASSERT_EQ(doc.LayersCount(), 4);
    EXPECT_EQ(doc.Layers(2).Name, "c");
    EXPECT_EQ(doc.Layers(2).Image.Row(0)[0], 3);
    EXPECT_EQ(doc.Layers(3).Width(), 3);
    EXPECT_EQ(doc.Layers(3).Image.Row(0)[0], 77);

    // Appending a file whose bottom layer is off the origin adds the made-up background first.
    ASSERT_TRUE(test::LoadPsdBytes(doc, test::BuildPsd(test::RgbDocument(5, 5, {Rgb(1, 1, 2, 2, 4, "d")}))));
    ASSERT_EQ(doc.LayersCount(), 6);
    EXPECT_TRUE(doc.Layers(4).Locked);
    EXPECT_EQ(doc.Layers(4).Width(), 5);
    EXPECT_EQ(doc.Layers(5).Name, "d");
}

// With PSD_LoadLayers off and one layer record, the composite takes that layer's alpha inside its
// rectangle: rows 50 to 59 and columns 100 to 119 get 200, and every other pixel gets 0. The
// asserts probe just inside and just outside each edge.
TEST(PsdLoad, WithoutLayersTheCompositeTakesTheSingleLayersTransparency) {
    TestPsd psd = test::RgbDocument(200, 120, {Rgb(50, 100, 10, 20, 1, "only")});
    LayeredDocument doc;
    doc.Params().PSD_LoadLayers = false;
    ASSERT_TRUE(test::LoadPsdBytes(doc, test::BuildPsd(psd)));
    ASSERT_EQ(doc.LayersCount(), 1);
    const LayerImage& image = doc.Layers(0).Image;
    ASSERT_EQ(image.Width(), 200);
    ASSERT_TRUE(image.HasAlpha());
    EXPECT_EQ(image.AlphaOrNull()->Row(49)[100], 0);
    EXPECT_EQ(image.AlphaOrNull()->Row(50)[99], 0);
    EXPECT_EQ(image.AlphaOrNull()->Row(50)[100], 200);
    EXPECT_EQ(image.AlphaOrNull()->Row(59)[119], 200);
    EXPECT_EQ(image.AlphaOrNull()->Row(60)[119], 0);
    EXPECT_EQ(image.Row(0)[0], 77);

    // Two records and no layer loading: the section is skipped and the composite read.
    psd.layers.push_back(Rgb(0, 0, 1, 1, 1, "second"));
    ASSERT_TRUE(test::LoadPsdBytes(doc, test::BuildPsd(psd)));
    EXPECT_FALSE(doc.Layers(0).Image.HasAlpha());
    // Row(119)[599] is the last byte of a 200-pixel row of three bytes, so the whole composite was
    // read.
    EXPECT_EQ(doc.Layers(0).Image.Row(119)[599], 77);
}

TEST(PsdLoad, ProgressCountsRowsAndFinishesOnce) {
    // 100 rows of one channel: every whole percentage once, in order.
    TestLayer tall;
    tall.bottom = 100;
    tall.right = 1;
    tall.channels = {{0, test::RawPlane(test::Rows(1, 100, 1))}};
    LayeredDocument doc;
    RecordingEvents events;
    doc.SetEvents(&events);
    test::UseLayerLoad(doc);
    // A 1 by 100 layer with one channel gives 100 rows, so each percentage from 0 to 99 should be
    // reported once.
    ASSERT_TRUE(test::LoadPsdBytes(doc, test::BuildPsd(test::RgbDocument(1, 100, {tall}, 1))));
    ASSERT_EQ(events.progress.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(events.progress[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(events.finished, 1);
}

TEST(PsdLoad, TruncatedFilesSayTheyAreTruncated) {
    const Bytes file = test::BuildPsd(test::RgbDocument(4, 4, {Rgb(0, 0, 4, 4, 1, "a"), Rgb(0, 0, 4, 4, 2, "b")}));
    // The composite is a two-byte compression code plus three raw 4 by 4 planes of 16 bytes each.
    // Cutting that much and 20 more bytes ends the file inside the layers' channel data.
    const std::size_t compositeBytes = 2 + 3 * 16;
    struct Case { const char* name; std::size_t keep; };
    // The PSD header is 26 bytes, so 28 falls inside the four-byte colour mode data length. The
    // next offsets fall in later sections of the builder's layout, as the case names say.
    const Case cases[] = {
        {"colour mode data length", 28},
        {"image resources", 32},
        {"layer section", 40},
        {"channel data", file.size() - compositeBytes - 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LayeredDocument doc;
        RecordingEvents events;
        doc.SetEvents(&events);
        test::UseLayerLoad(doc);
        try {
            test::LoadPsdBytes(doc, Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(c.keep)));
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.Kind(), ErrorKind::Format);
            EXPECT_NE(std::string(e.what()).find("truncated"), std::string::npos) << e.what();
        }
        // The finish event fires once even when the load throws.
        EXPECT_EQ(events.finished, 1);
    }
}

TEST(PsdLoad, ShortCompositeIsKeptOnlyAfterLayers) {
    const Bytes layered = test::BuildPsd(test::RgbDocument(4, 4, {Rgb(0, 0, 4, 4, 1, "a"), Rgb(0, 0, 4, 4, 2, "b")}));
    LayeredDocument doc;
    doc.Params().PSD_LoadLayers = false;
    // Behind layers a shortened composite is accepted, because the red plane, the first 16 bytes
    // after the code, is complete. Row(0)[2] is the red byte of pixel 0.
    EXPECT_TRUE(test::LoadPsdBytes(doc, Bytes(layered.begin(), layered.end() - 20)));
    EXPECT_EQ(doc.Layers(0).Image.Row(0)[2], 77);  // the red plane was complete

    const Bytes flat = test::BuildPsd(test::RgbDocument(4, 4, {}));
    // The same cut in a flat file is an error, since the composite is the only picture.
    EXPECT_THROW(test::LoadPsdBytes(doc, Bytes(flat.begin(), flat.end() - 20)), Error);

    // Behind layers, but with not one row of its own: no picture, so no success.
    for (const Bytes& merged : {Bytes{}, Bytes{0, 1}, Bytes{0, 0, 1}}) {
        test::TestPsd psd = test::RgbDocument(4, 4, {Rgb(0, 0, 4, 4, 1, "a")});
        psd.merged = merged;
        LayeredDocument fresh;
        fresh.Params().PSD_LoadLayers = false;
        try {
            test::LoadPsdBytes(fresh, test::BuildPsd(psd));
            ADD_FAILURE() << "loaded a composite of " << merged.size() << " bytes";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("none of its 4 rows"), std::string::npos) << e.what();
        }
    }
}

TEST(PsdLoad, DecodedPixelsAreCapped) {
    LayeredDocument doc;
    test::UseLayerLoad(doc);
    const Bytes file = test::BuildPsd(test::RgbDocument(4, 4, {Rgb(0, 0, 4, 4, 1, "a")}));
    MemoryInputStream stream(file, "cap.psd");
    PsdLimits limits;
    // A 4 by 4 RGB layer decodes to 48 bytes, more than the 40 allowed, so the load fails with a
    // Limit error.
    limits.maxDecodedBytes = 40;  // less than the layer's 48 colour bytes
    try {
        LoadFromStreamPSD(doc, stream, limits);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Limit);
    }
}

TEST(PsdLoad, FileNameIsSetAlsoWhenTheLoadFails) {
    test::TempDir dir;
    const auto write = [&](const std::string& name, const Bytes& bytes) {
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                           static_cast<std::streamsize>(bytes.size()));
        return dir / name;
    };
    LayeredDocument doc;
    test::UseLayerLoad(doc);
    const auto good = write("good.psd", test::BuildPsd(test::RgbDocument(2, 2, {})));
    EXPECT_TRUE(LoadFromFilePSD(doc, good));
    EXPECT_EQ(doc.Params().FileName, good.string());

    Bytes refused = test::BuildPsd(test::RgbDocument(2, 2, {}));
    // Byte 5 is the low byte of the big-endian version field. An unknown version makes
    // LoadFromFilePSD return false rather than throw.
    refused[5] = 7;  // version 7
    const auto bad = write("refused.psd", refused);
    EXPECT_FALSE(LoadFromFilePSD(doc, bad));
    EXPECT_EQ(doc.Params().FileName, bad.string());

    const Bytes full = test::BuildPsd(test::RgbDocument(2, 2, {}));
    // Thirty bytes ends the file soon after the header, so the load throws. Even so, the name is
    // already recorded.
    const auto cut = write("cut.psd", Bytes(full.begin(), full.begin() + 30));
    EXPECT_THROW(LoadFromFilePSD(doc, cut), Error);
    EXPECT_EQ(doc.Params().FileName, cut.string());

    LayeredDocument untouched;
    untouched.Params().FileName = "before";
    try {
        // A file that cannot be opened throws an Io error naming the file and leaves the
        // document's previous FileName in place.
        LoadFromFilePSD(untouched, dir / "missing.psd");
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Io);
        EXPECT_NE(std::string(e.what()).find("missing.psd"), std::string::npos);
    }
    EXPECT_EQ(untouched.Params().FileName, "before");
}

}  // namespace
}  // namespace pfg
