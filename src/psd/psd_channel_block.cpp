/*
 * Turns one layer's image, its optional transparency plane and an optional user mask into channel
 * blocks. Each block holds a row builder and the stream position of its length field, taken from
 * ChannelLengthSlots. PsdPackChannelBlock writes a block as a compression tag, a row-length table
 * and the packed rows, then returns its byte count. PsdPatchBlockLength writes that count into the
 * block's field. PsdBlockWorstCaseBytes bounds the count so that buffers can be reserved.
 */
#include "psd/psd_channel_block.h"

#include <algorithm>
#include <string>

#include "io/error.h"
#include "psd/packbits_encode.h"
#include "psd/psd_source_rows.h"
#include "psd/psd_write_context.h"

namespace pfg {

namespace {

void CheckMask(const LayerImage& mask) {
    if (mask.Format() != PixelFormat::pf8g) {
        throw Error(ErrorKind::Internal, std::string("user mask must be pf8g, not ") +
                                             std::string(PixelFormatName(mask.Format())));
    }
}

void CheckAlpha(const LayerImage& image) {
    const AlphaChannel* alpha = image.AlphaOrNull();
    // The plane must match the image and hold at least width times height bytes, so the row
    // builder never reads past it.
    if (alpha && (alpha->Width() != image.Width() || alpha->Height() != image.Height() ||
                  alpha->Data().size() < static_cast<std::size_t>(alpha->Width()) * alpha->Height())) {
        throw Error(ErrorKind::Internal, "transparency plane of " + std::to_string(alpha->Width()) + "x" +
                                             std::to_string(alpha->Height()) + " does not match its image of " +
                                             std::to_string(image.Width()) + "x" + std::to_string(image.Height()));
    }
}

}  // namespace

std::vector<PsdChannelBlock> PsdLayerChannelBlocks(const LayerImage& image, const LayerImage* mask, int depth,
                                                   const ChannelLengthSlots& slots, int layerIndex) {
    CheckAlpha(image);
    if (mask) CheckMask(*mask);
    std::vector<PsdChannelBlock> blocks;
    // The slot counts up with each block added, so the order of adding (transparency, colours,
    // mask) decides which length field each block fills.
    int slot = 0;
    const auto add = [&](int height, std::size_t rowBytes, auto build) {
        blocks.push_back({height, rowBytes, std::move(build), slots.At(layerIndex, slot++)});
    };
    if (const AlphaChannel* alpha = image.AlphaOrNull()) {
        add(image.Height(), PsdAlphaRowBytes(image.Width(), depth),
            [alpha, depth](int y, std::span<std::uint8_t> out) { PsdBuildAlphaRow(*alpha, y, depth, out); });
    }
    const int channels = ChannelCount(image.Format());
    for (int c = 0; c < channels; ++c) {
        // The builder captures image by reference, so the blocks must not outlive it.
        add(image.Height(), PsdColorRowBytes(image),
            [&image, c](int y, std::span<std::uint8_t> out) { PsdBuildColorRow(image, c, y, out); });
    }
    if (mask) {
        // User masks stay 8-bit at every document depth; the reader reads them so.
        add(mask->Height(), static_cast<std::size_t>(mask->Width()), [mask](int y, std::span<std::uint8_t> out) {
            std::copy_n(mask->Row(y), out.size(), out.begin());
        });
    }
    return blocks;
}

std::size_t PsdLongestRowBytes(const std::vector<PsdChannelBlock>& blocks) {
    std::size_t longest = 0;
    for (const PsdChannelBlock& block : blocks) longest = std::max(longest, block.rowBytes);
    return longest;
}

std::uint64_t PsdBlockWorstCaseBytes(const PsdChannelBlock& block, bool large) {
    const auto rows = static_cast<std::uint64_t>(std::max(block.height, 0));
    // The compression tag, one row-length entry per row (4 bytes when large, 2 otherwise), and
    // every row at its PackBits worst case. For 10 rows of 300 bytes, not large, this is
    // sizeof(kPsdPackBits) + 20 + 10 × 303.
    return sizeof(kPsdPackBits) + rows * (large ? 4 : 2) + rows * PackBitsWorstCase(block.rowBytes);
}

std::uint64_t PsdPackChannelBlock(PsdRowWriter& rows, const PsdChannelBlock& block) {
    OutputStream& out = rows.Stream();
    // The result is the stream's size minus this start, so the block must be written at the
    // stream's end.
    const std::uint64_t blockStart = out.Position();
    WriteBE(out, kPsdPackBits, 2);
    rows.BeginTable(block.height, 1);
    for (int y = 0; y < block.height; ++y) {
        auto source = rows.SourceRow(block.rowBytes);
        block.build(y, source);
        PsdWriteRow(rows, source, y, 0);
    }
    rows.EndTable();
    return out.Size() - blockStart;
}

void PsdPatchBlockLength(OutputStream& stream, const PsdChannelBlock& block, std::uint64_t length, bool large) {
    // The field is 8 bytes wide in large files and 4 otherwise, the same widths that
    // PsdByteReader::Length reads.
    PatchLength(stream, block.slotPosition, length, large ? 8 : 4, "channel data");
}

}  // namespace pfg
