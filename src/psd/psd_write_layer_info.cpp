/*
 * Writes the layer and mask section in two passes over the record plan from PsdPlanRecords. The
 * first pass writes every record, folder and content alike, with channel length fields zeroed and
 * their positions noted in ChannelLengthSlots. The second pass writes the channel data in the same
 * order, feeding content layers' blocks through PsdBlocksAhead, which is given the thread count.
 * Both section lengths are zero placeholders, patched from the stream's size at the end.
 */
#include "psd/psd_write_layer_info.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "io/error.h"
#include "psd/channel_length_slots.h"
#include "psd/psd_blocks_ahead.h"
#include "psd/psd_channel_block.h"
#include "psd/psd_write_folders.h"
#include "psd/psd_write_layer_record.h"

namespace pfg {

namespace {

const Layer* UserMaskOf(const PsdLayerList& layers, std::size_t i) {
    // A mask layer directly after layer i in the list is its user mask; masks get no record of
    // their own.
    if (i + 1 < layers.size() && layers[i + 1]->IsMask) return layers[i + 1];
    return nullptr;
}

int RecordCount(std::size_t count, const OutputStream& stream) {
    // The count covers folder records too, so e.g. 32 000 layers in 800 folders (1 600 folder
    // records) exceed it.
    if (count > 0x7FFF) {
        throw Error(ErrorKind::Limit, stream.Name() + ": " + std::to_string(count) +
                                          " layer records exceed the 32767 a PSD layer count holds");
    }
    return static_cast<int>(count);
}

// Every layer's blocks, listed (and so checked) before the first is written,
// since helpers pack them ahead of their turn; blocksOf counts each layer's.
std::vector<PsdChannelBlock> BlocksInFileOrder(const std::vector<PsdRecordEntry>& plan, const PsdLayerList& layers,
                                               int depth, const ChannelLengthSlots& slots,
                                               std::vector<std::size_t>& blocksOf) {
    std::vector<PsdChannelBlock> blocks;
    for (const PsdRecordEntry& entry : plan) {
        if (entry.kind != PsdRecordEntry::Kind::Layer) continue;
        const auto j = static_cast<std::size_t>(entry.layerIndex);
        const Layer* mask = UserMaskOf(layers, j);
        auto own = PsdLayerChannelBlocks(layers[j]->Image, mask ? &mask->Image : nullptr, depth, slots,
                                         entry.layerIndex);
        // blocksOf lets the data pass take exactly this layer's number of blocks.
        blocksOf[j] = own.size();
        std::move(own.begin(), own.end(), std::back_inserter(blocks));
    }
    return blocks;
}

}  // namespace

void PsdWriteLayerAndMaskInfo(PsdWriteContext& ctx) {
    OutputStream& out = ctx.stream;
    const std::uint64_t start = out.Position();
    WriteBE(out, 0, ctx.LengthBytes());
    PsdWriteLayerInfo(ctx);
    WriteBE(out, 0, 4);  // global layer mask info: 4 bytes in both versions
    // The length excludes its own field of ctx.LengthBytes() bytes.
    PatchLength(out, start, out.Size() - start - ctx.LengthBytes(), ctx.LengthBytes(), "layer and mask section");
}

void PsdWriteLayerInfo(PsdWriteContext& ctx) {
    OutputStream& out = ctx.stream;
    const std::uint64_t start = out.Position();
    WriteBE(out, 0, ctx.LengthBytes());
    // An empty list, or a bitmap document judged by the first layer's format, keeps the zero
    // length and writes no count.
    if (ctx.layers.empty() || ctx.layers[0]->Image.Format() == PixelFormat::pf1g) return;

    PsdLayerList& layers = ctx.layers;
    const std::vector<PsdRecordEntry> plan = PsdPlanRecords(layers);
    WriteBE(out, static_cast<std::uint16_t>(RecordCount(plan.size(), out)), 2);
    ChannelLengthSlots slots;
    slots.Reserve(static_cast<int>(layers.size()));
    for (const PsdRecordEntry& entry : plan) {
        if (entry.kind != PsdRecordEntry::Kind::Layer) {
            PsdWriteFolderRecord(ctx, entry);
            continue;
        }
        const auto i = static_cast<std::size_t>(entry.layerIndex);
        PsdWriteLayerRecord(ctx, *layers[i], UserMaskOf(layers, i), slots, entry.layerIndex);
    }
    std::vector<std::size_t> blocksOf(layers.size());
    // Blocks are listed only after the record pass, which filled the slots they are built with.
    const std::vector<PsdChannelBlock> blocks = BlocksInFileOrder(plan, layers, ctx.format.depth, slots, blocksOf);
    // With one thread every block is packed straight into the stream in turn.
    PsdBlocksAhead ahead(out, ctx.Large(), blocks, std::max(1, ctx.params.PSD_Threads));
    const std::size_t n = layers.size();
    for (const PsdRecordEntry& entry : plan) {
        if (entry.kind != PsdRecordEntry::Kind::Layer) {
            PsdWriteFolderChannels(ctx);
            continue;
        }
        const auto j = static_cast<std::size_t>(entry.layerIndex);
        const Layer* mask = UserMaskOf(layers, j);
        // Each content layer takes exactly its own blocks from the queue in plan order, so data
        // order matches record order.
        for (std::size_t b = 0; b < blocksOf[j]; ++b) ahead.WriteNext();
        // Progress counts every layer of the document, its mask included.
        ctx.Report(static_cast<int>(j * 100 / n));
        if (mask) ctx.Report(static_cast<int>((j + 1) * 100 / n));
    }
    // Patched last, after every channel block is in the stream.
    PatchLength(out, start, out.Size() - start - ctx.LengthBytes(), ctx.LengthBytes(), "layer info");
}

}  // namespace pfg
