#include "psd/psd_write_document.h"

#include <string>

#include "document/error.h"
#include "psd/psd_conform_layers.h"
#include "psd/psd_write_channels.h"
#include "psd/psd_write_image_resources.h"
#include "psd/psd_write_layer_info.h"

namespace pfg {

namespace {

void WriteHeader(const PsdWriteContext& ctx) {
    OutputStream& out = ctx.stream;
    WriteAscii(out, "8BPS");
    WriteBE(out, ctx.Large() ? 2 : 1, 2);
    WriteBE(out, 0, 6);
    WriteBE(out, static_cast<std::uint16_t>(ctx.format.channels), 2);
    WriteBE(out, static_cast<std::uint32_t>(ctx.merged.Height()), 4);
    WriteBE(out, static_cast<std::uint32_t>(ctx.merged.Width()), 4);
    WriteBE(out, static_cast<std::uint16_t>(ctx.format.depth), 2);
    WriteBE(out, ctx.format.colorMode, 2);
}

void WriteColorModeData(const PsdWriteContext& ctx) {
    OutputStream& out = ctx.stream;
    if (ctx.merged.Format() != PixelFormat::pf8p) {
        WriteBE(out, 0, 4);
        return;
    }
    WriteBE(out, 768, 4);
    std::vector<std::uint8_t> table(768);
    const Palette& palette = ctx.merged.GetPalette();
    for (std::size_t i = 0; i < 256; ++i) {
        table[i] = palette[i].red;
        table[256 + i] = palette[i].green;
        table[512 + i] = palette[i].blue;
    }
    WriteBytes(out, table);
}

// Every length is the stream's size minus a recorded start, which only holds
// when writing begins at the end of the stream.
void CheckStart(const OutputStream& stream) {
    if (stream.Position() != stream.Size()) {
        throw Error(ErrorKind::Internal, stream.Name() + ": a document must be written at the end of the stream " +
                                             "(offset " + std::to_string(stream.Size()) + "), not at offset " +
                                             std::to_string(stream.Position()));
    }
}

}  // namespace

void PsdWriteDocument(OutputStream& stream, const IOParams& params, const PsdProgress& progress,
                      PsdLayerList& layers, const LayerImage& merged) {
    CheckStart(stream);
    PsdWriteContext ctx{stream, params, layers, merged, PsdFormatOf(merged.Format()), &progress};
    PsdConformLayers(layers, ctx.format.colorMode, ctx.format.depth, &merged.GetPalette());
    WriteHeader(ctx);
    WriteColorModeData(ctx);
    PsdWriteImageResources(ctx);
    PsdWriteLayerAndMaskInfo(ctx);
    const PsdChannelParams channelParams{stream, ctx.Large(), ctx.format.depth, &progress};
    PsdWriteChannels(channelParams, merged, nullptr, nullptr, 0, true);
}

}  // namespace pfg
