/*
 * Writes a complete PSD or PSB at the end of an output stream, with the merged image supplying
 * canvas size, channel count, depth and colour mode. Both public overloads wrap their merged image
 * in a PsdMergedShape and hand WriteDocument a callback for the merged image section.
 * WriteDocument checks the start position and every dimension before any byte. It then conforms
 * the layers in place and writes header, colour mode data, image resources and layer info in file
 * order through one PsdWriteContext. The resource and layer sections patch their lengths from the
 * stream's size afterwards, which is why writing must begin at the end.
 */
#include "psd/psd_write_document.h"

#include <string>

#include "io/error.h"
#include "psd/psd_conform_layers.h"
#include "psd/psd_limits.h"
#include "psd/psd_write_channels.h"
#include "psd/psd_write_image_resources.h"
#include "psd/psd_write_layer_info.h"

namespace pfg {

namespace {

void WriteHeader(const PsdWriteContext& ctx) {
    OutputStream& out = ctx.stream;
    WriteAscii(out, "8BPS");
    // Version 2 marks a large document (PSB), 1 a plain PSD.
    WriteBE(out, ctx.Large() ? 2 : 1, 2);
    // Six reserved bytes, all zero.
    WriteBE(out, 0, 6);
    WriteBE(out, static_cast<std::uint16_t>(ctx.format.channels), 2);
    // Height comes before width in the header.
    WriteBE(out, static_cast<std::uint32_t>(ctx.merged.height), 4);
    WriteBE(out, static_cast<std::uint32_t>(ctx.merged.width), 4);
    WriteBE(out, static_cast<std::uint16_t>(ctx.format.depth), 2);
    WriteBE(out, ctx.format.colorMode, 2);
}

void WriteColorModeData(const PsdWriteContext& ctx) {
    OutputStream& out = ctx.stream;
    // Only an indexed 8-bit image that has a palette gets a colour table; any other case,
    // including pf8p without a palette, writes just a zero length.
    if (ctx.merged.format != PixelFormat::pf8p || !ctx.merged.palette) {
        WriteBE(out, 0, 4);
        return;
    }
    // 768 = 3 × 256: the table is planar, all reds, then all greens, then all blues, so entry 5's
    // green lands at byte 261. The palette is read at indices 0 to 255.
    WriteBE(out, 768, 4);
    std::vector<std::uint8_t> table(768);
    const Palette& palette = *ctx.merged.palette;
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

// A file the reader refuses is no save at all, and written over a template it
// would lose it: the canvas and every layer must stay within the version's
// ceiling (30 000 for PSD, 300 000 for PSB). Checked before the first byte.
void CheckDimensions(const OutputStream& stream, bool large, const PsdLayerList& layers,
                     const PsdMergedShape& merged) {
    const int version = large ? 2 : 1;
    const std::uint32_t limit = PsdLimits{}.MaxDimension(version);
    const auto check = [&](std::int64_t size, const std::string& what) {
        // Only a size above the limit fails; one equal to it passes. In version 1 the message adds
        // the hint to save as .psb.
        if (size <= limit) return;
        throw Error(ErrorKind::Limit, stream.Name() + ": " + what + " " + std::to_string(size) +
                                          " exceeds the limit of " + std::to_string(limit) + " for version " +
                                          std::to_string(version) + (large ? "" : "; save it as .psb"));
    };
    check(merged.width, "canvas width");
    check(merged.height, "canvas height");
    for (std::size_t i = 0; i < layers.size(); ++i) {
        // Layers are labelled by their index in the list and their name, so a message reads like
        // "layer 3 'Sky' width".
        const std::string label = "layer " + std::to_string(i) + " '" + layers[i]->Name + "'";
        check(layers[i]->Width(), label + " width");
        check(layers[i]->Height(), label + " height");
    }
}

// Everything up to the merged image section, which writeMerged adds.
template <typename WriteMerged>
void WriteDocument(OutputStream& stream, const IOParams& params, const PsdProgress& progress, PsdLayerList& layers,
                   const PsdMergedShape& merged, WriteMerged writeMerged) {
    // Both checks throw before anything is written, so a rejected document leaves the stream as it
    // was.
    CheckStart(stream);
    CheckDimensions(stream, params.PSD_LargeDocumentFormat, layers, merged);
    PsdWriteContext ctx{stream, params, layers, merged, PsdFormatOf(merged.format), &progress};
    // Layers are conformed to the merged image's colour mode, depth and palette before any record
    // is written, since records and channel data come from the conformed images.
    PsdConformLayers(layers, ctx.format.colorMode, ctx.format.depth, merged.palette);
    WriteHeader(ctx);
    WriteColorModeData(ctx);
    PsdWriteImageResources(ctx);
    PsdWriteLayerAndMaskInfo(ctx);
    // The merged image section comes last; its callback gets the stream, the version flag,
    // progress and the thread count.
    writeMerged(PsdChannelParams{stream, ctx.Large(), &progress, params.PSD_Threads});
}

}  // namespace

void PsdWriteDocument(OutputStream& stream, const IOParams& params, const PsdProgress& progress,
                      PsdLayerList& layers, const LayerImage& merged) {
    // The palette pointer is always set here; WriteColorModeData uses it only for pf8p images.
    const PsdMergedShape shape{merged.Width(), merged.Height(), merged.Format(), &merged.GetPalette()};
    WriteDocument(stream, params, progress, layers, shape, [&](const PsdChannelParams& channelParams) {
        PsdWriteMergedChannels(channelParams, merged, true);
    });
}

void PsdWriteDocument(OutputStream& stream, const IOParams& params, const PsdProgress& progress,
                      PsdLayerList& layers, int width, int height, const PsdMergedStrips& strips) {
    // Fixed pf24RGB with no palette: colour mode data is written empty and no transparency index
    // resource is added.
    const PsdMergedShape shape{width, height, PixelFormat::pf24RGB, nullptr};
    WriteDocument(stream, params, progress, layers, shape, [&](const PsdChannelParams& channelParams) {
        PsdWriteMergedStrips(channelParams, width, height, strips, true);
    });
}

}  // namespace pfg
