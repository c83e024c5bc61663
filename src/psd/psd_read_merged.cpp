#include "psd/psd_read_merged.h"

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
    if (tolerate && in.Remaining() < 2) return;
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
    if (shape.widthPx == 0 || shape.heightPx == 0) return;
    for (int c = 0; c < static_cast<int>(channels); ++c) {
        if (!mapping->IsColour(c) && !mapping->IsAlpha(c)) break;  // the rest is the file's last data
        PsdReadChannel(ctx, *ctx.MergedBitmap, *mapping, c, shape, plane);
    }
}

}  // namespace pfg
