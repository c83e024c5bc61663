#include "psd/psd_read_merged.h"

#include <string>

#include "io/error.h"
#include "psd/psd_read_channel.h"

namespace pfg {

bool PsdWantsMergedImage(const TPSDReaderContext& ctx) {
    const bool noLayers = !ctx.LoadLayers || !ctx.layers || ctx.layers->empty();
    const bool thumbnail = ctx.params.GetThumbnail && ctx.thumbnailLoaded;
    return ctx.MergedBitmap && noLayers && !thumbnail && ctx.params.PSD_SelectLayer.empty();
}

void PsdReadMergedImage(TPSDReaderContext& ctx) {
    const auto mapping = PsdMapPixels(ctx.header.Depth, ctx.header.Mode);
    if (!mapping) return;  // the target stays as it was
    PsdByteReader& in = ctx.Stream;
    const bool tolerate = ctx.layerPixelsPresent;
    // Even a tolerated composite must give a picture: one with no row at all
    // once loaded as an empty document and reported success.
    const auto noRows = [&] {
        return Error(ErrorKind::Format, in.Name() + ": file is truncated: the merged image holds none of its " +
                                            std::to_string(ctx.header.Rows) + " rows");
    };
    if (tolerate && in.Remaining() < 2) throw noRows();
    const std::uint16_t compression = in.U16("merged image compression");
    const std::uint64_t rows = ctx.header.Rows;
    const std::uint64_t channels = ctx.header.Channels;
    const std::uint64_t rowBytes = PsdStoredRowBytes(ctx.header.Columns, ctx.header.Depth);
    PsdPlane plane = PsdOpenPlane(in, compression, rows * channels, rowBytes, ctx.header.Depth,
                                  ctx.header.Wide(), ctx.limits, tolerate);
    ctx.XProgress.Restart(static_cast<std::int64_t>(rows * channels));
    PsdPlaneShape shape;
    shape.widthPx = static_cast<int>(ctx.header.Columns);
    // A short composite is kept only as far as its bytes go, so its memory is
    // what the file justifies rather than what the header claims.
    shape.heightPx = static_cast<int>(tolerate ? PsdRowsPresent(in, plane, rows) : rows);
    shape.storedDepth = ctx.header.Depth;
    shape.label = in.Name() + ": merged image";
    if (shape.widthPx == 0 || ctx.header.Rows == 0) return;
    if (shape.heightPx == 0) throw noRows();
    for (int c = 0; c < static_cast<int>(channels); ++c) {
        if (!mapping->IsColour(c) && !mapping->IsAlpha(c)) break;  // the rest is the file's last data
        PsdReadChannel(ctx, *ctx.MergedBitmap, *mapping, c, shape, plane);
    }
}

void PsdRequireCanvasBacked(TPSDReaderContext& ctx) {
    const std::uint64_t width = ctx.header.Columns;
    const std::uint64_t rows = ctx.header.Rows;
    const std::string canvas = std::to_string(width) + " x " + std::to_string(rows) + " canvas";
    // A pf24RGB picture and its transparency plane.
    const std::uint64_t bytes = width * rows * 4;
    if (bytes > ctx.limits.maxDecodedBytes - ctx.decodedBytes) {
        throw Error(ErrorKind::Limit, ctx.Stream.Name() + ": the background of the " + canvas + " needs " +
                                          std::to_string(bytes) + " bytes of pixels, which exceeds the limit of " +
                                          std::to_string(ctx.limits.maxDecodedBytes));
    }
    PsdByteReader& in = ctx.Stream;
    const std::uint64_t start = in.Position();
    try {
        const std::uint16_t compression = in.U16("merged image compression");
        PsdOpenPlane(in, compression, rows * ctx.header.Channels, PsdStoredRowBytes(width, ctx.header.Depth),
                     ctx.header.Depth, ctx.header.Wide(), ctx.limits);
    } catch (const Error& e) {
        std::string reason = e.what();
        const std::string named = ctx.Stream.Name() + ": ";
        if (reason.starts_with(named)) reason.erase(0, named.size());
        throw Error(ErrorKind::Format, named + "the layers do not start at the corner of the " + canvas +
                                           " and the merged image cannot fill it (" + reason + ")");
    }
    in.SeekTo(start, "merged image");
}

}  // namespace pfg
