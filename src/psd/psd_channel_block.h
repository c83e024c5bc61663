#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "document/layer_image.h"
#include "io/output_stream.h"
#include "psd/channel_length_slots.h"
#include "psd/psd_write_row.h"

namespace pfg {

// One channel block of a layer record: how to build each of its rows, and
// where the record keeps the block's length.
struct PsdChannelBlock {
    int height = 0;
    std::size_t rowBytes = 0;
    std::function<void(int y, std::span<std::uint8_t> row)> build;
    std::uint64_t slotPosition = 0;
};

// The blocks of one layer in the order of its record's channel list: the
// AlphaChannel when the image has one, each colour channel, the user mask
// when given. The blocks read image and mask, which must outlive them.
std::vector<PsdChannelBlock> PsdLayerChannelBlocks(const LayerImage& image, const LayerImage* mask, int depth,
                                                   const ChannelLengthSlots& slots, int layerIndex);

// Longest row of the blocks, for the PsdRowWriter that writes them.
std::size_t PsdLongestRowBytes(const std::vector<PsdChannelBlock>& blocks);

// Bytes of the block at its worst: compression, table and rows that do not pack.
std::uint64_t PsdBlockWorstCaseBytes(const PsdChannelBlock& block, bool large);

// Writes the block at the stream's position of rows: compression, row table,
// PackBits rows. Returns the bytes written. Packing needs nothing but the
// block, so any stream will do, a file or memory.
std::uint64_t PsdPackChannelBlock(PsdRowWriter& rows, const PsdChannelBlock& block);

// Fills in the length of a block already written into its record's slot.
void PsdPatchBlockLength(OutputStream& stream, const PsdChannelBlock& block, std::uint64_t length, bool large);

}  // namespace pfg
