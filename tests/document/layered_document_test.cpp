/*
 * Unit tests of LayeredDocument's layer list: its starting state, index checks, adding, clearing,
 * inserting and removing, and how the current layer follows these changes. They also cover
 * Layer::Assign, the alpha channel of LayerImage, its size limit, and the parsing and serializing
 * of IPTC records. DocumentWithLayers builds the shared fixture of named layers over a 4 x 3 base.
 */
#include "document/layered_document.h"

#include <gtest/gtest.h>

#include "io/error.h"

namespace pfg {
namespace {

// Layer 0 is given a 4 x 3 RGB image before any layer is added, so the added layers take its size.
// Layers from 1 on are named "layer i", so a test can follow a layer by name after the indices
// shift.
LayeredDocument DocumentWithLayers(int count) {
    LayeredDocument doc;
    doc.Layers(0).Image.Allocate(4, 3, PixelFormat::pf24RGB);
    for (int i = 1; i < count; ++i) {
        doc.LayersAdd();
        doc.Layers(i).Name = "layer " + std::to_string(i);
    }
    return doc;
}

TEST(LayeredDocument, StartsWithOneDefaultLayer) {
    LayeredDocument doc;
    EXPECT_EQ(doc.LayersCount(), 1);
    EXPECT_EQ(doc.LayersCurrent(), 0);
    EXPECT_DOUBLE_EQ(doc.Layers(0).Opacity, 1.0);
    EXPECT_TRUE(doc.Layers(0).Visible);
}

TEST(LayeredDocument, IndexOutOfRangeNamesIndexAndKeepsList) {
    LayeredDocument doc = DocumentWithLayers(2);
    // -1 is below the range, 2 equals the count, and 100 is far beyond it. Each must raise an
    // Error whose message contains the index, and the list must still have 2 layers.
    for (int bad : {-1, 2, 100}) {
        SCOPED_TRACE(bad);
        try {
            doc.Layers(bad);
            FAIL() << "no error";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(std::to_string(bad)), std::string::npos) << e.what();
        }
        EXPECT_THROW(doc.SetLayersCurrent(bad), Error);
        EXPECT_EQ(doc.LayersCount(), 2);
    }
}

TEST(LayeredDocument, LayersAddCopiesSizeAndFormatFilledWithBackground) {
    LayeredDocument doc;
    doc.Background = {222, 227, 243};
    doc.Layers(0).Image.Allocate(5, 2, PixelFormat::pf24RGB);
    // This gives layer 0 an alpha channel, yet the added layer must still have none.
    doc.Layers(0).Image.Alpha();
    const int index = doc.LayersAdd();
    EXPECT_EQ(index, 1);
    EXPECT_EQ(doc.LayersCurrent(), 1);
    const LayerImage& image = doc.Layers(1).Image;
    EXPECT_EQ(image.Width(), 5);
    EXPECT_EQ(image.Height(), 2);
    EXPECT_FALSE(image.HasAlpha());
    // Pixels are stored as blue, green, red, so x = 4 starts at byte 12. The blue byte holds 243
    // and byte 14 holds the red 222 of Background.
    EXPECT_EQ(image.Row(1)[3 * 4 + 0], 243);  // blue, green, red
    EXPECT_EQ(image.Row(1)[3 * 4 + 2], 222);
}

TEST(LayeredDocument, LayersClearKeepsLockedDefaultLayerZero) {
    // Clearing is tried with only the base layer and with three extra layers.
    for (int count : {1, 4}) {
        SCOPED_TRACE(count);
        LayeredDocument doc = DocumentWithLayers(count);
        doc.Background = {1, 2, 3};
        Layer& base = doc.Layers(0);
        base.PosX = 7;
        base.Opacity = 0.5;
        base.IsMask = true;
        base.Name = "bg";
        base.Image.Alpha().Data()[0] = 0;
        doc.LayersClear();
        ASSERT_EQ(doc.LayersCount(), 1);
        EXPECT_EQ(doc.LayersCurrent(), 0);
        const Layer& cleared = doc.Layers(0);
        EXPECT_TRUE(cleared.Locked);
        EXPECT_EQ(cleared.PosX, 0);
        EXPECT_DOUBLE_EQ(cleared.Opacity, 1.0);
        EXPECT_FALSE(cleared.IsMask);
        EXPECT_TRUE(cleared.Name.empty());
        EXPECT_FALSE(cleared.Image.HasAlpha());
        EXPECT_EQ(cleared.Image.Width(), 4);
        // Byte 2 of the first pixel is red, so layer 0 has been refilled with Background red 1
        // while keeping its width of 4.
        EXPECT_EQ(cleared.Image.Row(0)[2], 1);
    }
}

TEST(LayeredDocument, AssignFromFreshLayerResetsMarkerAttributes) {
    Layer frame;
    frame.Image.Allocate(3, 3, PixelFormat::pf24RGB);
    frame.Opacity = 0.99;
    frame.Cropped = true;
    frame.IsMask = true;
    frame.Name = "Frame";
    Layer fresh;
    fresh.Image.Allocate(6, 2, PixelFormat::pf24RGB);
    fresh.Image.Alpha().Data()[1] = 9;
    // Assign copies size and pixels from a freshly constructed layer and takes on its default
    // marker attributes, replacing the opacity, crop, mask and name set above.
    frame.Assign(fresh);
    EXPECT_DOUBLE_EQ(frame.Opacity, 1.0);
    EXPECT_FALSE(frame.Cropped);
    EXPECT_FALSE(frame.IsMask);
    EXPECT_TRUE(frame.Name.empty());
    EXPECT_EQ(frame.Width(), 6);
    ASSERT_TRUE(frame.Image.HasAlpha());
    EXPECT_EQ(frame.Image.Alpha().Data()[1], 9);
    // The copy is deep: changing the source leaves the target alone.
    fresh.Image.Alpha().Data()[1] = 200;
    EXPECT_EQ(frame.Image.Alpha().Data()[1], 9);
}

TEST(LayeredDocument, AlphaOfOpaqueImageIsCreatedFull) {
    LayerImage image(3, 2, PixelFormat::pf24RGB);
    EXPECT_FALSE(image.HasAlpha());
    AlphaChannel& alpha = image.Alpha();
    EXPECT_TRUE(alpha.Full());
    // Full means every byte is 255, which the loop then checks.
    for (auto v : alpha.Data()) EXPECT_EQ(v, 255);
}

TEST(LayeredDocument, InsertAndRemoveKeepCurrentOnSameLayer) {
    LayeredDocument doc = DocumentWithLayers(3);
    // Current is set to "layer 2". Inserting at 1 moves it to index 3 and removing index 1 moves
    // it back, with current following each time. Removing index 2 deletes the current layer, and
    // current drops to 1. With 3 layers left, index 5 is out of range.
    doc.SetLayersCurrent(2);
    doc.LayersInsert(1, std::make_unique<Layer>());
    EXPECT_EQ(doc.LayersCount(), 4);
    EXPECT_EQ(doc.Layers(doc.LayersCurrent()).Name, "layer 2");
    doc.LayersRemove(1);
    EXPECT_EQ(doc.Layers(doc.LayersCurrent()).Name, "layer 2");
    doc.LayersRemove(2);
    EXPECT_EQ(doc.LayersCurrent(), 1);
    EXPECT_THROW(doc.LayersInsert(5, nullptr), Error);
}

TEST(LayerImage, HugeSizesAreRefusedBeforeAllocation) {
    LayerImage image;
    try {
        // 300000 x 300000 pixels at 6 bytes each is about 5.4e11 bytes. The call must refuse with
        // a Limit error and leave the image empty.
        image.Allocate(300000, 300000, PixelFormat::pf48RGB);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Limit);
    }
    EXPECT_TRUE(image.IsEmpty());
}

TEST(IptcInfo, RoundTripsRecordsAndStopsAtGarbage) {
    // Each IPTC record is tag 0x1C, record 2, a dataset number and a two-byte big-endian length.
    // Here dataset 5 holds "abc" and dataset 120 is empty. The trailing 0xFF 0x00 is not a tag, so
    // parsing stops there, and serializing gives back everything except those 2 bytes.
    const std::vector<std::uint8_t> bytes = {0x1C, 2, 5, 0, 3, 'a', 'b', 'c', 0x1C, 2, 120, 0, 0, 0xFF, 0x00};
    IptcInfo info;
    info.Parse(bytes);
    ASSERT_EQ(info.Records().size(), 2u);
    EXPECT_EQ(info.Records()[0].dataset, 5);
    EXPECT_EQ(info.Serialize(), std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 2));
    // The declared length of 9 runs past the single data byte, and the result is no records at all
    // rather than a partial one.
    info.Parse(std::vector<std::uint8_t>{0x1C, 2, 5, 0, 9, 'a'});  // length beyond the data
    EXPECT_TRUE(info.Empty());
}

}  // namespace
}  // namespace pfg
