/*
 * Builds small documents with the test helpers, writes them and parses the result back, then
 * checks the channel data: each layer channel's length against its own packed rows, a zero-width
 * layer, 16-bit byte order next to 8-bit masks, the merged image's channel-by-channel layout, and
 * the Lab chroma offset.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "psd/packbits_encode.h"
#include "psd/psd_write_channels.h"
#include "psd/write_test_documents.h"

namespace pfg {
namespace {

using test::AddLayer;
using test::Bytes;
using test::SetBase;
using test::WriteAndParse;

// Sizes the buffer to the worst case and then trims it to the count the packer returns, so the
// test measures a row's packed size the way the written file should hold it.
Bytes Packed(const Bytes& row) {
    Bytes out(PackBitsWorstCase(row.size()));
    out.resize(PsdPackBitsRow(row, out));
    return out;
}

// Each channel length is compression + table + the packed rows of its block,
// in the order -1, 0, 1, 2, -2, for both versions.
TEST(WriteChannels, LayerBlocksAndTheirLengths) {
    // The large form stores each row count in 4 bytes and the other form in 2, which is the only
    // difference the length formula below has to follow.
    for (bool large : {false, true}) {
        SCOPED_TRACE(large);
        LayeredDocument doc;
        SetBase(doc, 6, 5);
        // Arguments are left, top, width, height: the photo is 3 wide and 4 tall, and its alpha is
        // written first as block 0, so the 17 set here reappears at blocks[0].rows[2][1].
        Layer& photo = AddLayer(doc, 1, 1, 3, 4);
        photo.Image.Alpha().Row(2)[1] = 17;
        // The mask layer comes out as channel -2 of the photo's record, block 4, and keeps its own
        // 7×2 bounds rather than the photo's 3×4.
        AddLayer(doc, 0, 0, 7, 2, PixelFormat::pf8g).IsMask = true;
        const auto r = WriteAndParse(doc, large);
        const auto& rec = r.psd.records[1];
        const auto& blocks = r.psd.layerBlocks[1];
        ASSERT_EQ(blocks.size(), 5u);
        const std::size_t entry = large ? 4 : 2;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(blocks[i].compression, 1);
            std::uint64_t packed = 0;
            for (const auto& row : blocks[i].rows) packed += Packed(row).size();
            // For the photo in the small form this is 2 + 2 × 4 + the packed bytes of its four
            // rows.
            EXPECT_EQ(rec.channels[i].length, 2 + entry * blocks[i].counts.size() + packed);
        }
        EXPECT_EQ(blocks[0].rows[2][1], 17);
        EXPECT_EQ(blocks[4].rows.size(), 2u);
        EXPECT_EQ(blocks[4].rows[0].size(), 7u);
    }
}

TEST(WriteChannels, ZeroWidthLayerIsCompressionAndZeroTable) {
    LayeredDocument doc;
    SetBase(doc, 4, 4);
    AddLayer(doc, 2, 2, 0, 3);
    const auto r = WriteAndParse(doc);
    const auto& rec = r.psd.records[1];
    EXPECT_EQ(rec.right - rec.left, 0);
    for (std::size_t i = 0; i < rec.channels.size(); ++i) {
        // Three rows of zero width pack to nothing, so each channel is 2 compression bytes plus
        // three 2-byte zero counts: 8 bytes.
        EXPECT_EQ(rec.channels[i].length, 2u + 3 * 2) << i;
        EXPECT_EQ(r.psd.layerBlocks[1][i].counts, (std::vector<std::uint32_t>{0, 0, 0})) << i;
    }
}

TEST(WriteChannels, SixteenBitRowsAreBigEndianAndMasksStayEightBit) {
    LayeredDocument doc;
    Layer& base = SetBase(doc, 3, 2, PixelFormat::pf48RGB);
    std::uint16_t sample = 0x1234;
    // Offset 2 × 3 skips pixel 0's three 16-bit samples and 1 × 2 picks green; the sample is
    // stored in native order, and block 2 (channel 1) must hold it as 0x12 then 0x34.
    std::memcpy(base.Image.Row(1) + 2 * 3 + 1 * 2, &sample, 2);  // pixel 1, green
    base.Image.Alpha().Row(0)[2] = 0xAB;
    AddLayer(doc, 0, 0, 2, 1, PixelFormat::pf8g).IsMask = true;
    const auto r = WriteAndParse(doc);
    EXPECT_EQ(r.psd.depth, 16);
    const auto& blocks = r.psd.layerBlocks[0];
    ASSERT_EQ(blocks.size(), 5u);
    EXPECT_EQ(blocks[0].rows[0].size(), 6u);
    // The 8-bit alpha 0xAB widens to the 16-bit sample 0xABAB by repeating the byte.
    EXPECT_EQ(blocks[0].rows[0][4], 0xAB);
    EXPECT_EQ(blocks[0].rows[0][5], 0xAB);
    EXPECT_EQ(blocks[2].rows[1].size(), 6u);
    EXPECT_EQ(blocks[2].rows[1][2], 0x12);
    EXPECT_EQ(blocks[2].rows[1][3], 0x34);
    EXPECT_EQ(blocks[4].rows[0].size(), 2u);
    // Two rows per channel, so index 2 + 1 is green's row 1, and byte 3 is the low byte of pixel
    // 1.
    EXPECT_EQ(r.psd.merged.rows[2 + 1][3], 0x34);  // green channel, row 1 of the merged image
}

TEST(WriteChannels, MergedImageRowsRunChannelByChannel) {
    LayeredDocument doc;
    Layer& base = SetBase(doc, 4, 3);
    const auto r = WriteAndParse(doc);
    // One compression field, then 3 × height entries, then red rows, green rows, blue rows.
    EXPECT_EQ(r.bytes[r.psd.mergedOffset], 0);
    // The compression field is 2 bytes big-endian, so the value 1 shows up in the second byte.
    EXPECT_EQ(r.bytes[r.psd.mergedOffset + 1], 1);
    ASSERT_EQ(r.psd.merged.rows.size(), 9u);
    for (int c = 0; c < 3; ++c) {
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 4; ++x) {
                // Rows go channel-major, c × height + y, while the 8-bit image keeps pixels as
                // blue, green, red, so red (c = 0) is byte x × 3 + 2.
                ASSERT_EQ(r.psd.merged.rows[static_cast<std::size_t>(c * 3 + y)][static_cast<std::size_t>(x)],
                          base.Image.Row(y)[x * 3 + 2 - c]);
            }
        }
    }
}

TEST(WriteChannels, LabChromaIsShiftedBy128) {
    LayeredDocument doc;
    Layer& base = SetBase(doc, 1, 1, PixelFormat::pfCIELab);
    base.Image.Row(0)[0] = 50;
    // Chroma is stored as signed bytes: -128 is written as 0 and 0 as 128, while lightness 50
    // stays 50.
    base.Image.Row(0)[1] = static_cast<std::uint8_t>(-128);
    base.Image.Row(0)[2] = 0;
    const auto r = WriteAndParse(doc);
    EXPECT_EQ(r.psd.mode, 9);
    EXPECT_EQ(r.psd.merged.rows[0], Bytes{50});
    EXPECT_EQ(r.psd.merged.rows[1], Bytes{0});
    EXPECT_EQ(r.psd.merged.rows[2], Bytes{128});
}

}  // namespace
}  // namespace pfg
