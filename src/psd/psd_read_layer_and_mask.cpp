#include "psd/psd_read_layer_and_mask.h"

#include <cstdlib>

#include "psd/psd_read_layer_channels.h"
#include "psd/psd_read_layer_records.h"
#include "psd/psd_tagged_block.h"

namespace pfg {
namespace {

// Reads the layer count, the records and their channel data inside the current
// section. Returns whether the section held any record.
bool ReadLayerInfo(TPSDReaderContext& ctx) {
    PsdByteReader& in = ctx.Stream;
    if (in.Remaining() == 0) return false;
    const std::int16_t signedCount = in.I16("layer count");
    // A negative count means the first alpha channel of the merged image is
    // its transparency; the records are the same.
    const auto count = static_cast<std::uint32_t>(std::abs(static_cast<int>(signedCount)));
    if (count == 0) return false;
    // A single record is read even without LoadLayers: the loader uses its
    // transparency to cut the merged image.
    if ((count > 1 && !ctx.LoadLayers) || !ctx.layers) {
        // Records left unread cannot be checked for pixel data; the composite
        // is still allocated only for the rows the file holds.
        ctx.layerPixelsPresent = true;
        return true;
    }
    const auto records = PsdReadLayerRecords(ctx, count);
    PsdReadLayerChannels(ctx, records, in.Position());
    return true;
}

// Scans the tagged blocks after the global layer mask info for "Lr16" and
// reads the layers inside it.
void ReadLayersFromTaggedBlocks(TPSDReaderContext& ctx) {
    PsdByteReader& in = ctx.Stream;
    if (in.Remaining() < 4) return;
    const std::uint32_t globalMaskLength = in.U32("global layer mask info length");
    if (globalMaskLength > in.Remaining()) return;
    in.Skip(globalMaskLength, "global layer mask info");
    while (const auto block = PsdReadTaggedBlock(in, ctx.header.Wide())) {
        if (PsdKeyIs(block->key, "Lr16")) {
            PsdByteReader::Section section(in, block->length, "Lr16 layer information");
            ReadLayerInfo(ctx);
            return;
        }
        // Blocks are padded to a multiple of 4 bytes.
        const std::uint64_t padded = (block->length + 3) / 4 * 4;
        if (padded > in.Limit() - block->dataStart) return;
        in.SeekTo(block->dataStart + padded, "tagged block");
    }
}

}  // namespace

void PsdReadLayerAndMaskInfo(TPSDReaderContext& ctx) {
    PsdByteReader& in = ctx.Stream;
    const bool wide = ctx.header.Wide();
    const std::uint64_t rawLength = in.Length(wide, "layer and mask information length");
    const std::uint64_t start = in.Position();
    // The length is signed in the format: 0 or less means no layer information.
    const bool negative = wide ? (rawLength >> 63) != 0 : (rawLength >> 31) != 0;
    if (rawLength == 0 || negative) return;
    const std::uint64_t length = rawLength;
    {
        PsdByteReader::Section section(in, length, "layer and mask information");
        const std::uint64_t infoLength = in.Length(wide, "layer information length");
        bool found = false;
        {
            PsdByteReader::Section info(in, infoLength, "layer information");
            found = ReadLayerInfo(ctx);
            in.SeekTo(info.End(), "layer information");
        }
        if (!found) ReadLayersFromTaggedBlocks(ctx);
    }
    in.SeekTo(start + length, "layer and mask information");
}

}  // namespace pfg
