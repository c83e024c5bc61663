/*
 * Builds small layered documents in memory, saves them through the PSD writer with WriteAndParse,
 * and checks the parsed file field by field. Each test starts with SetBase, which reshapes layer
 * 0, then appends layers with AddLayer. Records follow layer order, except that a mask layer folds
 * into the layer before it instead of getting a record. The checks cover channel ids and
 * rectangles, flags and opacity, extra-data lengths and name encodings, the bitmap, resolution,
 * indexed and metadata resources, and the widths of the large format. Some tests also check what
 * the save changed on the document.
 */
#include <gtest/gtest.h>

#include "psd/psd_write_layer_record.h"
#include "psd/write_test_documents.h"

namespace pfg {
namespace {

using test::AddLayer;
using test::Bytes;
using test::SetBase;
using test::WriteAndParse;

// Collects channel ids in record order, so one comparison checks both which channels exist and
// their order.
std::vector<int> Ids(const test::WrittenRecord& r) {
    std::vector<int> ids;
    for (const auto& c : r.channels) ids.push_back(c.id);
    return ids;
}

// [background, photo, mask of photo, decoration]: the mask is no record of its
// own but the photo's channel -2 and mask rectangle.
TEST(WriteStructure, MaskLayerBecomesUserMaskOfItsOwner) {
    LayeredDocument doc;
    SetBase(doc, 8, 6);
    Layer& photo = AddLayer(doc, 2, 1, 4, 3);
    photo.Name = "photo";
    Layer& mask = AddLayer(doc, 1, 0, 5, 4, PixelFormat::pf8g);
    mask.IsMask = true;
    mask.Visible = false;
    mask.Name = "not stored";
    mask.Opacity = 0.2;
    Layer& deco = AddLayer(doc, 3, 3, 2, 2);
    deco.Visible = false;
    deco.Opacity = 0.5;

    const auto r = WriteAndParse(doc);
    const auto& psd = r.psd;
    // Four layers give three records, because the mask layer has no record of its own.
    ASSERT_EQ(psd.layerCount, 3);
    ASSERT_EQ(psd.records.size(), 3u);
    // Channel -1 is the transparency plane and 0 to 2 are the colour channels; only the photo,
    // which owns the mask, gets -2.
    EXPECT_EQ(Ids(psd.records[0]), (std::vector<int>{-1, 0, 1, 2}));
    EXPECT_EQ(Ids(psd.records[1]), (std::vector<int>{-1, 0, 1, 2, -2}));
    EXPECT_EQ(Ids(psd.records[2]), (std::vector<int>{-1, 0, 1, 2}));
    const auto& p = psd.records[1];
    // The photo is at x=2, y=1 and is 4×3, so top 1, left 2, bottom 1+3=4, right 2+4=6.
    EXPECT_EQ((std::vector<int>{p.top, p.left, p.bottom, p.right}), (std::vector<int>{1, 2, 4, 6}));
    // 16 bytes of rectangle plus a 4-byte tail.
    EXPECT_EQ(p.maskLength, 20u);
    // The mask's own placement: at (1,0) and 5×4, so top 0, left 1, bottom 4, right 6. It is not
    // clipped to the photo.
    EXPECT_EQ((std::vector<int>{p.maskTop, p.maskLeft, p.maskBottom, p.maskRight}), (std::vector<int>{0, 1, 4, 6}));
    // Default colour 0 and flags 0, so the mask is enabled.
    EXPECT_EQ(p.maskTail, (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(p.name, "photo");
    EXPECT_EQ(psd.records[0].maskLength, 0u);
    EXPECT_EQ(psd.records[2].maskLength, 0u);
    for (const auto& rec : psd.records) {
        EXPECT_EQ(rec.blendSignature, "8BIM");
        EXPECT_EQ(rec.blendKey, "norm");
        EXPECT_EQ(rec.clipping, 0);
        EXPECT_EQ(rec.filler, 0);
        EXPECT_EQ(rec.blendingRangesLength, 0u);
    }
    EXPECT_EQ(psd.records[0].flags, 0);
    // The hidden decoration sets bit 1. The visible background has flags 0.
    EXPECT_EQ(psd.records[2].flags, 2);
    // 0.5 × 255 = 127.5, which is written as 127.
    EXPECT_EQ(psd.records[2].opacity, 127);
    EXPECT_EQ(psd.globalMaskLength, 0u);
    // Fits two runs of i×100/n for i below n: n=4 gives 0, 25, 50, 75, and n=3 gives 0, 33, 66.
    // Neither run reports 100.
    EXPECT_EQ(r.progress, (std::vector<int>{0, 25, 50, 75, 0, 33, 66}));

    // Block contents: the mask stored as its own 8-bit rows, the photo's red channel first.
    ASSERT_EQ(psd.layerBlocks[1].size(), 5u);
    // Block 4 is channel -2, the fifth id. Its rows are the mask image's own 5 bytes per row, 4
    // rows.
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(psd.layerBlocks[1][4].rows[y], Bytes(mask.Image.Row(y), mask.Image.Row(y) + 5));
    }
    // Block 1 is channel 0. Its bytes come from offset 2 of each three-byte pixel, so the image
    // stores red last.
    for (int x = 0; x < 4; ++x) EXPECT_EQ(psd.layerBlocks[1][1].rows[2][x], photo.Image.Row(2)[x * 3 + 2]);
    // Block 0 is channel -1. The photo had no alpha, so every byte of the row is 255.
    EXPECT_EQ(psd.layerBlocks[1][0].rows[0], Bytes(4, 255));  // the opaque plane the save created

    // Conformance stays on the document: every image has a plane, masks stay grey.
    for (int i = 0; i < doc.LayersCount(); ++i) EXPECT_TRUE(doc.Layers(i).Image.HasAlpha()) << i;
    // The mask is written from its grey image and is not converted to the document format.
    EXPECT_EQ(mask.Image.Format(), PixelFormat::pf8g);
}

// A grey layer in an RGB document is converted to pf24RGB on the document itself and written with
// three colour channels.
TEST(WriteStructure, ContentLayersTakeTheDocumentFormat) {
    LayeredDocument doc;
    SetBase(doc, 4, 4);
    AddLayer(doc, 0, 0, 2, 2, PixelFormat::pf8g);
    const auto r = WriteAndParse(doc);
    EXPECT_EQ(doc.Layers(1).Image.Format(), PixelFormat::pf24RGB);
    EXPECT_EQ(Ids(r.psd.records[1]), (std::vector<int>{-1, 0, 1, 2}));
}

// The cases truncate rather than round: 0.98×255 = 249.9 gives 249, and 0.99×255 = 252.45 gives
// 252. Out-of-range values clamp to 0 and 255.
TEST(WriteStructure, OpacityBytes) {
    const std::vector<std::pair<double, int>> cases = {{0.99, 252}, {0.98, 249}, {0.97, 247}, {1.0, 255},
                                                       {0.5, 127},  {0.0, 0},    {-0.5, 0},   {1.5, 255}};
    for (const auto& [opacity, byte] : cases) {
        SCOPED_TRACE(opacity);
        EXPECT_EQ(PsdOpacityByte(opacity), byte);
    }
    // What a load gives (byte ÷ 255) must come back as the same byte, or saves drift.
    for (int b = 0; b < 256; ++b) EXPECT_EQ(PsdOpacityByte(b / 255.0), b) << b;
}

// Extra data length = mask data + blending ranges + name, padded with 1s to 4,
// then the "luni" block: 12 bytes of header, the unit count and the UTF-16
// units padded to 4.
TEST(WriteStructure, ExtraDataLengthsAndNamePadding) {
    // The first record's name comes from layer 0, set here to "ab".
    LayeredDocument doc;
    SetBase(doc, 4, 4).Name = "ab";
    AddLayer(doc, 0, 0, 2, 2).Name = "";
    AddLayer(doc, 0, 0, 2, 2).Name = "";
    AddLayer(doc, 0, 0, 1, 1, PixelFormat::pf8g).IsMask = true;
    AddLayer(doc, 0, 0, 2, 2).Name = "Seven77";
    AddLayer(doc, 1, 1, 1, 1, PixelFormat::pf8g).IsMask = true;
    const auto r = WriteAndParse(doc);
    ASSERT_EQ(r.psd.records.size(), 4u);
    struct Want {
        std::uint32_t extra;
        Bytes padding;
        std::u16string name;
    };
    const std::vector<Want> want = {
        {12 + 20, {1}, u"ab"}, {12 + 16, {1, 1, 1}, u""}, {32 + 16, {1, 1, 1}, u""}, {36 + 32, {}, u"Seven77"}};
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& rec = r.psd.records[i];
        EXPECT_EQ(rec.extraLength, want[i].extra);
        EXPECT_EQ(rec.namePadding, want[i].padding);
        ASSERT_EQ(rec.blocks.size(), 1u);
        EXPECT_EQ(rec.blocks[0].signature, "8BIM");
        EXPECT_EQ(rec.blocks[0].key, "luni");
        EXPECT_EQ(rec.blocks[0].data.size() % 4, 0u);
        const auto units = rec.UnicodeName();
        EXPECT_EQ(std::u16string(units.begin(), units.end()), want[i].name);
    }
}

// What a load keeps of a record goes back into it: blend key, clipping, the
// mask's default colour and its switch (bit 1 of the mask flags).
TEST(WriteStructure, BlendClippingAndMaskFieldsAsTheLayersSay) {
    LayeredDocument doc;
    SetBase(doc, 4, 4);
    Layer& shadow = AddLayer(doc, 0, 0, 2, 2);
    shadow.BlendMode = "mul ";
    shadow.Clipped = true;
    Layer& mask = AddLayer(doc, 0, 0, 2, 2, PixelFormat::pf8g);
    mask.IsMask = true;
    // Lands in the owner's mask tail as the first byte.
    mask.MaskDefaultColor = 255;
    // Sets bit 1 of the mask flags, the second tail byte.
    mask.MaskDisabled = true;
    // A three-character key is not a four-byte key, so the record falls back to "norm".
    AddLayer(doc, 0, 0, 1, 1).BlendMode = "bad";  // not a key: written as normal
    const auto r = WriteAndParse(doc);
    ASSERT_EQ(r.psd.records.size(), 3u);
    EXPECT_EQ(r.psd.records[1].blendKey, "mul ");
    // The shadow's record is index 1; record 0 is the base.
    EXPECT_EQ(r.psd.records[1].clipping, 1);
    EXPECT_EQ(r.psd.records[1].maskTail, (Bytes{255, 2, 0, 0}));
    EXPECT_EQ(r.psd.records[0].clipping, 0);
    EXPECT_EQ(r.psd.records[2].blendKey, "norm");
}

TEST(WriteStructure, NamesAreWindows1252CutAt255) {
    struct Case {
        std::string utf8;
        std::string stored;
    };
    // In the code page, é and € each become one byte. The two CJK characters have no code-page
    // byte and become one '?' each. 300 characters are cut to the 255 that a one-byte length can
    // count.
    const std::vector<Case> cases = {{"Caf\xC3\xA9 \xE2\x82\xAC", "Caf\xE9 \x80"},
                                     {"\xE6\x97\xA5\xE6\x9C\xAC", "??"},
                                     {std::string(300, 'x'), std::string(255, 'x')}};
    LayeredDocument doc;
    SetBase(doc, 2, 2).Name = cases[0].utf8;
    AddLayer(doc, 0, 0, 1, 1).Name = cases[1].utf8;
    AddLayer(doc, 0, 0, 1, 1).Name = cases[2].utf8;
    const auto r = WriteAndParse(doc);
    ASSERT_EQ(r.psd.records.size(), 3u);
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(r.psd.records[i].name, cases[i].stored) << i;
    // Even with a 255-byte name, the extra data still ends on a multiple of 4.
    EXPECT_EQ(r.psd.records[2].extraLength % 4, 0u);
    // The Unicode name keeps what the code page cannot, and all 300 characters.
    const std::vector<std::u16string> unicode = {u"Caf\u00E9 \u20AC", u"\u65E5\u672C", std::u16string(300, u'x')};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto units = r.psd.records[i].UnicodeName();
        EXPECT_EQ(std::u16string(units.begin(), units.end()), unicode[i]) << i;
    }
}

TEST(WriteStructure, BitmapDocumentStoresNoLayers) {
    for (bool large : {false, true}) {
        SCOPED_TRACE(large);
        LayeredDocument doc;
        // A 10-pixel-wide 1-bit image packs each row into 2 bytes.
        SetBase(doc, 10, 3, PixelFormat::pf1g);
        AddLayer(doc, 0, 0, 2, 2, PixelFormat::pf1g);
        const auto r = WriteAndParse(doc, large);
        EXPECT_EQ(r.psd.mode, 0);
        EXPECT_EQ(r.psd.depth, 1);
        EXPECT_EQ(r.psd.channels, 1);
        // No layer info: a 4-byte zero layer-info length (8 bytes when large) plus the 4-byte
        // global mask length, giving 8 or 12.
        EXPECT_EQ(r.psd.layerMaskLength, large ? 12u : 8u);
        EXPECT_EQ(r.psd.layerInfoLength, 0u);
        // The bitmap save adds no alpha plane to the document.
        EXPECT_FALSE(doc.Layers(0).Image.HasAlpha());
        // Rows are inverted: the file's set bit is black.
        ASSERT_EQ(r.psd.merged.rows.size(), 3u);
        const std::uint8_t* row = doc.Layers(0).Image.Row(1);
        EXPECT_EQ(r.psd.merged.rows[1], (Bytes{static_cast<std::uint8_t>(~row[0]), static_cast<std::uint8_t>(~row[1])}));
    }
}

TEST(WriteStructure, ResolutionResourceAndSectionLength) {
    LayeredDocument doc;
    SetBase(doc, 2, 2);
    doc.Params().DpiX = 300;
    doc.Params().DpiY = 300;
    const auto r = WriteAndParse(doc);
    // 28 = 12 bytes of resource header (signature, id, empty name, size) + 16 bytes of data.
    EXPECT_EQ(r.psd.resourcesLength, 28u);
    ASSERT_EQ(r.psd.resources.size(), 1u);
    EXPECT_EQ(r.psd.resources[0].id, 1005);
    // 0x012C0000 is 300 in 16.16 fixed point. It is followed by unit 1 and unit 1, once for
    // horizontal and once for vertical.
    EXPECT_EQ(r.psd.resources[0].data,
              (Bytes{0x01, 0x2C, 0, 0, 0, 1, 0, 1, 0x01, 0x2C, 0, 0, 0, 1, 0, 1}));
}

// A stored resolution goes back as it came (72.5 dpi shown in cm here) while
// DpiX and DpiY still say what the load made of it; once a caller sets other
// whole numbers, those are written instead.
TEST(WriteStructure, StoredResolutionUnlessTheCallerChoseAnother) {
    LayeredDocument doc;
    SetBase(doc, 2, 2);
    IOParams& params = doc.Params();
    ResolutionInfo stored;
    // 0x0048 = 72 and 0x8000/65536 = 0.5.
    stored.hResFixed = 0x00488000;  // 72.5
    stored.hResUnit = 2;
    stored.widthUnit = 2;
    // 0x012C = 300 and 0xC000/65536 = 0.75.
    stored.vResFixed = 0x012CC000;  // 300.75
    stored.vResUnit = 1;
    stored.heightUnit = 3;
    stored.dpiX = params.DpiX = 72;
    stored.dpiY = params.DpiY = 300;
    params.PSD_Resolution = stored;
    // DpiX and DpiY match the stored dpiX and dpiY, so the stored fixed values and units are
    // written byte for byte.
    EXPECT_EQ(WriteAndParse(doc).psd.Resource(1005)->data,
              (Bytes{0x00, 0x48, 0x80, 0, 0, 2, 0, 2, 0x01, 0x2C, 0xC0, 0, 0, 1, 0, 3}));
    // Only DpiY now differs from the stored dpiY, yet both halves are rewritten as 72 with units
    // 1. The stored block is dropped as a whole.
    params.DpiX = params.DpiY = 72;
    EXPECT_EQ(WriteAndParse(doc).psd.Resource(1005)->data,
              (Bytes{0x00, 0x48, 0, 0, 0, 1, 0, 1, 0x00, 0x48, 0, 0, 0, 1, 0, 1}));
}

TEST(WriteStructure, IndexedDocumentCarriesPaletteAndTransparencyIndex) {
    LayeredDocument doc;
    Layer& base = SetBase(doc, 3, 2, PixelFormat::pf8p);
    for (int i = 0; i < 256; ++i) {
        base.Image.GetPalette()[static_cast<std::size_t>(i)] =
            RgbColor{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i / 2)};
    }
    const auto r = WriteAndParse(doc);
    EXPECT_EQ(r.psd.mode, 2);
    // The palette is planar: 256 reds, then 256 greens, then 256 blues.
    ASSERT_EQ(r.psd.colorModeData.size(), 768u);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(r.psd.colorModeData[static_cast<std::size_t>(i)], i);
        ASSERT_EQ(r.psd.colorModeData[256 + static_cast<std::size_t>(i)], 255 - i);
        ASSERT_EQ(r.psd.colorModeData[512 + static_cast<std::size_t>(i)], i / 2);
    }
    ASSERT_EQ(r.psd.resources.size(), 2u);
    EXPECT_EQ(r.psd.resources[1].id, 1047);
    // The transparency index resource holds 255 as two big-endian bytes.
    EXPECT_EQ(r.psd.resources[1].data, (Bytes{0, 255}));
}

TEST(WriteStructure, MetadataResourcesInOrderAndEvenlyPadded) {
    LayeredDocument doc;
    SetBase(doc, 2, 2);
    IOParams& params = doc.Params();
    params.IPTC_Info.Records().push_back({2, 5, {'T', 'i', 't'}});
    params.InputICCProfile = {1, 2, 3, 4, 5};
    params.EXIF_Bitmap = std::make_shared<LayerImage>(5, 3, PixelFormat::pf24RGB);
    params.XMP_Info = "<x:xmpmeta/>";
    const auto r = WriteAndParse(doc);
    std::vector<int> ids;
    for (const auto& res : r.psd.resources) {
        ids.push_back(res.id);
        EXPECT_EQ(res.offset % 2, 0u) << res.id;
    }
    // Not in id order: resolution, IPTC, ICC, thumbnail, XMP.
    EXPECT_EQ(ids, (std::vector<int>{1005, 1028, 1039, 1036, 1060}));
    EXPECT_EQ(r.psd.Resource(1028)->data, params.IPTC_Info.Serialize());
    EXPECT_EQ(r.psd.Resource(1039)->data, params.InputICCProfile);
    EXPECT_EQ(r.psd.Resource(1060)->data, Bytes(params.XMP_Info.begin(), params.XMP_Info.end()));
    EXPECT_EQ(r.psd.resourcesLength % 2, 0u);

    // A 28-byte thumbnail header (format, width, height, row bytes, total bytes, compressed size,
    // bits per pixel, planes), then JPEG data.
    const Bytes& thumb = r.psd.Resource(1036)->data;
    ASSERT_GT(thumb.size(), 30u);
    auto be32 = [&](std::size_t at) {
        return (std::uint32_t{thumb[at]} << 24) | (std::uint32_t{thumb[at + 1]} << 16) |
               (std::uint32_t{thumb[at + 2]} << 8) | thumb[at + 3];
    };
    EXPECT_EQ(be32(0), 1u);
    EXPECT_EQ(be32(4), 5u);
    EXPECT_EQ(be32(8), 3u);
    // 5 pixels × 3 bytes = 15, with no row padding to 4. The total is 15 × 3 rows = 45.
    EXPECT_EQ(be32(12), 15u);
    EXPECT_EQ(be32(16), 45u);
    EXPECT_EQ(be32(20), thumb.size() - 28);
    EXPECT_EQ((Bytes{thumb[24], thumb[25], thumb[26], thumb[27]}), (Bytes{0, 24, 0, 1}));
    // The JPEG data starts with its start-of-image marker.
    EXPECT_EQ((Bytes{thumb[28], thumb[29]}), (Bytes{0xFF, 0xD8}));
}

TEST(WriteStructure, LargeDocumentFormatWidths) {
    LayeredDocument doc;
    SetBase(doc, 3, 2);
    Layer& photo = AddLayer(doc, 1, 0, 2, 2);
    (void)photo;
    AddLayer(doc, 0, 0, 1, 2, PixelFormat::pf8g).IsMask = true;
    const auto small = WriteAndParse(doc, false);
    const auto large = WriteAndParse(doc, true);
    EXPECT_EQ(small.psd.version, 1);
    EXPECT_EQ(large.psd.version, 2);
    // Each channel entry grows by 4 (8-byte lengths), each row count by 2 and
    // the two section lengths by 4 each; the global mask info and the extra
    // data lengths stay 4 bytes (the parser checks those widths).
    const std::size_t channelEntries = 4 + 5;
    // Base: 4 channels × 2 rows. Photo: 4 channels × 2 rows plus the mask's 2 rows. Merged: 3
    // channels × 2 rows. Total 24.
    const std::size_t rowCounts = 4 * 2 + (4 * 2 + 2) + 3 * 2;  // two layers' blocks, then the merged image
    // The final 8 bytes come from the layer-and-mask length and the layer-info length, each
    // widened by 4.
    EXPECT_EQ(large.bytes.size(), small.bytes.size() + channelEntries * 4 + rowCounts * 2 + 8);
    // One count per row of the base's 2-row channel.
    EXPECT_EQ(large.psd.layerBlocks[0][0].counts.size(), 2u);
}

}  // namespace
}  // namespace pfg
