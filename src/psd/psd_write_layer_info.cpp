#include "psd/psd_write_layer_info.h"

#include <string>

#include "document/error.h"
#include "psd/channel_length_slots.h"
#include "psd/psd_write_channels.h"
#include "psd/psd_write_layer_record.h"

namespace pfg {

namespace {

const Layer* UserMaskOf(const PsdLayerList& layers, std::size_t i) {
    if (i + 1 < layers.size() && layers[i + 1]->IsMask) return layers[i + 1];
    return nullptr;
}

int ContentLayerCount(const PsdLayerList& layers, const OutputStream& stream) {
    std::size_t count = 0;
    for (const Layer* layer : layers) count += layer->IsMask ? 0 : 1;
    if (count > 0x7FFF) {
        throw Error(ErrorKind::Limit, stream.Name() + ": " + std::to_string(count) +
                                          " layers exceed the 32767 a PSD layer count holds");
    }
    return static_cast<int>(count);
}

}  // namespace

void PsdWriteLayerAndMaskInfo(PsdWriteContext& ctx) {
    OutputStream& out = ctx.stream;
    const std::uint64_t start = out.Position();
    WriteBE(out, 0, ctx.LengthBytes());
    PsdWriteLayerInfo(ctx);
    WriteBE(out, 0, 4);  // global layer mask info: 4 bytes in both versions
    PatchLength(out, start, out.Size() - start - ctx.LengthBytes(), ctx.LengthBytes(), "layer and mask section");
}

void PsdWriteLayerInfo(PsdWriteContext& ctx) {
    OutputStream& out = ctx.stream;
    const std::uint64_t start = out.Position();
    WriteBE(out, 0, ctx.LengthBytes());
    if (ctx.layers.empty() || ctx.layers[0]->Image.Format() == PixelFormat::pf1g) return;

    PsdLayerList& layers = ctx.layers;
    WriteBE(out, static_cast<std::uint16_t>(ContentLayerCount(layers, out)), 2);
    ChannelLengthSlots slots;
    slots.Reserve(static_cast<int>(layers.size()));
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (layers[i]->IsMask) continue;
        PsdWriteLayerRecord(ctx, *layers[i], UserMaskOf(layers, i), slots, static_cast<int>(i));
    }
    const PsdChannelParams params{out, ctx.Large(), ctx.format.depth, ctx.progress};
    const std::size_t n = layers.size();
    for (std::size_t j = 0; j < n; ++j) {
        if (!layers[j]->IsMask) {
            const Layer* mask = UserMaskOf(layers, j);
            PsdWriteChannels(params, layers[j]->Image, mask ? &mask->Image : nullptr, &slots, static_cast<int>(j),
                             false);
        }
        ctx.Report(static_cast<int>(j * 100 / n));
    }
    PatchLength(out, start, out.Size() - start - ctx.LengthBytes(), ctx.LengthBytes(), "layer info");
}

}  // namespace pfg
