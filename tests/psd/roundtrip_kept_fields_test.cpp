#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "document/layered_document.h"
#include "io/input_stream.h"
#include "io/output_stream.h"
#include "psd/psd_loader.h"
#include "psd/psd_saver.h"
#include "psd/write_test_reader.h"
#include "support/psd_test_builder.h"

// What a file says beyond the pixels, read from small files built here, then
// saved with the full writer and read again: both loads must say the same.
namespace pfg {
namespace {

using test::Bytes;
using test::TestChannel;
using test::TestLayer;
using test::TestPsd;
using test::operator+;

TestChannel Raw(std::int16_t id, std::uint8_t value, int w, int h) {
    return {id, test::RawPlane(test::Rows(w, h, value))};
}

// Every plane, transparency included, holds value.
TestLayer Rgb(int top, int left, int h, int w, std::uint8_t value, const std::string& name = "L") {
    return test::RgbLayer(top, left, h, w, value, name, value);
}

// A stand-in ICC profile: only the colour space field (bytes 16 to 19) matters here.
Bytes Profile(const std::string& space) {
    Bytes profile(132, 7);
    std::copy(space.begin(), space.end(), profile.begin() + 16);
    return profile;
}

// The layers that are not masks, in order.
std::vector<const Layer*> Content(const LayeredDocument& doc) {
    std::vector<const Layer*> out;
    for (int i = 0; i < doc.LayersCount(); ++i) {
        if (!doc.Layers(i).IsMask) out.push_back(&doc.Layers(i));
    }
    return out;
}

// Records bottom to top: base, the outer folder's closing divider, the inner
// one's, a member, the inner folder (open, 50 %, multiply), the outer folder
// (closed, hidden, pass-through), a layer above both. Folder records written
// with a 1 x 1 picture by some programs are no layers.
TestPsd NestedFolders() {
    TestLayer outerEnd = Rgb(0, 0, 1, 1, 0, "</Layer group>");
    outerEnd.taggedBlocks = test::SectionBlock(3);
    TestLayer innerEnd = outerEnd;
    TestLayer member = Rgb(0, 0, 2, 2, 5, "member");
    TestLayer inner = Rgb(0, 0, 1, 1, 0, "Inner");
    inner.opacity = 128;
    inner.blendMode = "mul ";
    inner.taggedBlocks = test::SectionBlock(1);
    TestLayer outer;
    outer.name = "Outer";
    outer.flags = 0x02;
    outer.taggedBlocks = test::UnicodeNameBlock(u"\u00C4u\u00DFen") + test::SectionBlock(2, "pass");
    return test::RgbDocument(2, 2, {Rgb(0, 0, 2, 2, 1, "base"), outerEnd, innerEnd, member, inner, outer,
                         Rgb(0, 0, 2, 2, 9, "top")});
}

void ExpectNestedFolders(const LayeredDocument& doc) {
    const auto layers = Content(doc);
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(layers[0]->Name, "base");
    EXPECT_EQ(layers[1]->Name, "member");
    EXPECT_EQ(layers[2]->Name, "top");
    EXPECT_TRUE(layers[0]->Groups.empty());
    EXPECT_TRUE(layers[2]->Groups.empty());
    ASSERT_EQ(layers[1]->Groups.size(), 2u);
    const LayerGroup& o = layers[1]->Groups[0];
    const LayerGroup& i = layers[1]->Groups[1];
    EXPECT_EQ(o.Name, "\xC3\x84u\xC3\x9F" "en");
    EXPECT_FALSE(o.Visible);
    EXPECT_EQ(o.Opacity, 255);
    EXPECT_EQ(o.BlendMode, "pass");
    EXPECT_EQ(i.Name, "Inner");
    EXPECT_TRUE(i.Visible);
    EXPECT_EQ(i.Opacity, 128);
    EXPECT_EQ(i.BlendMode, "mul ");
    EXPECT_NE(o.Id, i.Id);
}

// The folders are written back around their members: dividers below, the
// named folder records above, hidden and faded as they were.
void ExpectFolderRecords(const test::WrittenPsd& psd) {
    ASSERT_EQ(psd.records.size(), 7u);
    const std::vector<std::string> names = {"base", "</Layer group>", "</Layer group>", "member", "Inner", "\xC4u\xDF" "en",
                                            "top"};
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(psd.records[i].name, names[i]) << i;
    EXPECT_EQ(psd.records[4].opacity, 128);
    EXPECT_EQ(psd.records[4].blendKey, "mul ");
    EXPECT_EQ(psd.records[5].flags & 0x02, 0x02);
    EXPECT_EQ(psd.records[4].flags & 0x02, 0);
    EXPECT_EQ(psd.records[1].top, psd.records[1].bottom);  // no pixels
}

struct KeptCase {
    std::string name;
    std::function<TestPsd()> build;
    // Checked on the first load and again on the load of the saved file.
    std::function<void(const LayeredDocument&)> loaded;
    // Checked on the saved file's bytes; may be empty.
    std::function<void(const test::WrittenPsd&)> written;
};

class KeptThroughResave : public ::testing::TestWithParam<KeptCase> {};

TEST_P(KeptThroughResave, LoadSaveLoad) {
    const KeptCase& c = GetParam();
    LayeredDocument doc;
    test::UseLayerLoad(doc);
    ASSERT_TRUE(test::LoadPsdBytes(doc, test::BuildPsd(c.build())));
    {
        SCOPED_TRACE("first load");
        c.loaded(doc);
    }
    MemoryOutputStream out;
    SaveToStreamPSD(doc, out);
    if (c.written) c.written(test::ParseWrittenPsd(out.Data()));
    LayeredDocument back;
    test::UseLayerLoad(back);
    MemoryInputStream in(out.Data(), "resaved.psd");
    ASSERT_TRUE(LoadFromStreamPSD(back, in));
    SCOPED_TRACE("load of the saved file");
    c.loaded(back);
}

const std::string kShiftJisBytes = "\x83\x8C\x83\x43\x83\x84\x81\x5B";  // "レイヤー" in Shift-JIS
const std::string kLayerUtf8 = "\xE3\x83\xAC\xE3\x82\xA4\xE3\x83\xA4\xE3\x83\xBC";

INSTANTIATE_TEST_SUITE_P(Cases, KeptThroughResave, ::testing::Values(
    KeptCase{"UnicodeNameOverShiftJisPascal",
        [] {
            TestLayer layer = Rgb(0, 0, 2, 2, 9, kShiftJisBytes);
            layer.taggedBlocks = test::TaggedBlock("lyid", {0, 0, 0, 5}) +
                                 test::UnicodeNameBlock(u"\u30EC\u30A4\u30E4\u30FC");
            return test::RgbDocument(2, 2, {layer});
        },
        [](const LayeredDocument& doc) { EXPECT_EQ(doc.Layers(0).Name, kLayerUtf8); },
        [](const test::WrittenPsd& psd) {
            ASSERT_EQ(psd.records.size(), 1u);
            EXPECT_EQ(psd.records[0].name, "????");  // Windows-1252 holds none of it
        }},
    KeptCase{"PascalNameInWindows1252WithoutLuni",
        [] { return test::RgbDocument(2, 2, {Rgb(0, 0, 2, 2, 9, "Caf\xE9")}); },
        [](const LayeredDocument& doc) { EXPECT_EQ(doc.Layers(0).Name, "Caf\xC3\xA9"); },
        nullptr},
    KeptCase{"ResolutionOf72Point5InCentimetres",
        [] {
            TestPsd psd = test::RgbDocument(2, 2, {Rgb(0, 0, 2, 2, 9)});
            psd.resources = test::Resource(1005, "", test::ResolutionData(0x00488000, 0x00488000, 2, 2));
            return psd;
        },
        [](const LayeredDocument& doc) {
            EXPECT_EQ(doc.Params().DpiX, 72);
            ASSERT_TRUE(doc.Params().PSD_Resolution);
            EXPECT_DOUBLE_EQ(doc.Params().PSD_Resolution->HorizontalDpi(), 72.5);
            EXPECT_EQ(doc.Params().PSD_Resolution->widthUnit, 2);
        },
        [](const test::WrittenPsd& psd) {
            ASSERT_NE(psd.Resource(1005), nullptr);
            EXPECT_EQ(psd.Resource(1005)->data, test::ResolutionData(0x00488000, 0x00488000, 2, 2));
        }},
    KeptCase{"CmykProfileDroppedWithTheConversion",
        [] {
            TestLayer layer = Rgb(0, 0, 2, 2, 40);
            layer.channels.push_back(Raw(3, 10, 2, 2));
            TestPsd psd = test::RgbDocument(2, 2, {layer}, 4);
            psd.mode = 4;
            psd.resources = test::Resource(1039, "", Profile("CMYK"));
            return psd;
        },
        [](const LayeredDocument& doc) {
            EXPECT_EQ(doc.Layers(0).Image.Format(), PixelFormat::pf24RGB);
            EXPECT_TRUE(doc.Params().InputICCProfile.empty());
        },
        [](const test::WrittenPsd& psd) {
            EXPECT_EQ(psd.mode, 3);
            EXPECT_EQ(psd.Resource(1039), nullptr);
        }},
    KeptCase{"RgbProfileKeptByteForByte",
        [] {
            TestPsd psd = test::RgbDocument(2, 2, {Rgb(0, 0, 2, 2, 40)});
            psd.resources = test::Resource(1039, "", Profile("RGB "));
            return psd;
        },
        [](const LayeredDocument& doc) { EXPECT_EQ(doc.Params().InputICCProfile, Profile("RGB ")); },
        [](const test::WrittenPsd& psd) {
            ASSERT_NE(psd.Resource(1039), nullptr);
            EXPECT_EQ(psd.Resource(1039)->data, Profile("RGB "));
        }},
    // The mask reaches 2 rows above and 1 column left of a 4 x 3 canvas; the
    // canvas and the merged image stay 4 x 3 and line up with the layers.
    KeptCase{"MaskAboveTheCanvas",
        [] {
            TestLayer photo = Rgb(0, 0, 3, 4, 200);
            photo.channels[0] = Raw(-1, 255, 4, 3);
            photo.maskData = test::MaskData(-2, -1, 2, 3);
            photo.channels.push_back(Raw(-2, 255, 4, 4));
            return test::RgbDocument(4, 3, {photo});
        },
        [](const LayeredDocument& doc) {
            EXPECT_EQ(doc.Params().Width, 4);
            EXPECT_EQ(doc.Params().Height, 3);
            ASSERT_EQ(doc.LayersCount(), 2);
            EXPECT_EQ(doc.Layers(1).PosY, -2);
            EXPECT_EQ(doc.Layers(1).PosX, -1);
        },
        [](const test::WrittenPsd& psd) {
            EXPECT_EQ(psd.columns, 4u);
            EXPECT_EQ(psd.rows, 3u);
            // Red plane: the photo shows inside the mask (x < 3, y < 2), white elsewhere.
            ASSERT_EQ(psd.merged.rows.size(), 9u);
            EXPECT_EQ(psd.merged.rows[0], (Bytes{200, 200, 200, 255}));
            EXPECT_EQ(psd.merged.rows[2], (Bytes{255, 255, 255, 255}));
        }},
    KeptCase{"FiftySevenChannelHeader",
        [] { return test::RgbDocument(2, 2, {Rgb(0, 0, 2, 2, 33)}, 57); },
        [](const LayeredDocument& doc) {
            ASSERT_EQ(doc.LayersCount(), 1);
            EXPECT_EQ(doc.Layers(0).Image.Row(1)[3], 33);
        },
        [](const test::WrittenPsd& psd) { EXPECT_EQ(psd.channels, 3); }},
    // Photoshop CS6 lists id 3 after -1 in some records; it is not the layer's transparency.
    KeptCase{"TransparencyFromMinusOneNotThree",
        [] {
            TestLayer layer = Rgb(0, 0, 2, 2, 50);
            layer.channels[0] = Raw(-1, 120, 2, 2);
            layer.channels.push_back(Raw(3, 9, 2, 2));
            return test::RgbDocument(2, 2, {layer});
        },
        [](const LayeredDocument& doc) {
            ASSERT_TRUE(doc.Layers(0).Image.HasAlpha());
            EXPECT_EQ(doc.Layers(0).Image.AlphaOrNull()->Row(1)[1], 120);
        },
        nullptr},
    KeptCase{"MaskRevealAllAndSwitchedOff",
        [] {
            TestLayer photo = Rgb(0, 0, 2, 2, 200);
            photo.maskData = test::MaskData(0, 0, 1, 1, 255, 0x02);
            photo.channels.push_back(Raw(-2, 0, 1, 1));
            return test::RgbDocument(2, 2, {photo});
        },
        [](const LayeredDocument& doc) {
            ASSERT_EQ(doc.LayersCount(), 2);
            EXPECT_TRUE(doc.Layers(1).IsMask);
            EXPECT_EQ(doc.Layers(1).MaskDefaultColor, 255);
            EXPECT_TRUE(doc.Layers(1).MaskDisabled);
        },
        nullptr},
    KeptCase{"BlendModeAndClipping",
        [] {
            TestLayer shadow = Rgb(0, 0, 2, 2, 10, "shadow");
            shadow.blendMode = "mul ";
            shadow.clipping = 1;
            return test::RgbDocument(2, 2, {Rgb(0, 0, 2, 2, 9, "base"), shadow});
        },
        [](const LayeredDocument& doc) {
            ASSERT_EQ(doc.LayersCount(), 2);
            EXPECT_EQ(doc.Layers(0).BlendMode, "norm");
            EXPECT_FALSE(doc.Layers(0).Clipped);
            EXPECT_EQ(doc.Layers(1).BlendMode, "mul ");
            EXPECT_TRUE(doc.Layers(1).Clipped);
            EXPECT_TRUE(doc.Layers(0).Cropped);  // the clipping byte's older reading stays
        },
        nullptr},
    KeptCase{"NestedFoldersHiddenAndFaded", NestedFolders, ExpectNestedFolders, ExpectFolderRecords}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace pfg
