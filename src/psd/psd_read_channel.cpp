/*
 * Decodes the planes of a layer or mask into a LayerImage. PsdReadChannel sorts a channel id into
 * colour or transparency with the PsdPixelMapping. It makes sure the image exists, then reads rows
 * through PsdReadRow and stores them with the pixel-mapping helpers. Every allocation is charged
 * to the reader context first, so decoded memory stays within its limit.
 */
#include "psd/psd_read_channel.h"

#include <vector>

namespace pfg {
namespace {

// Only 16-bit rows hold two bytes a sample; every other depth is treated as one byte a sample.
int SampleBytes(int storedDepth) { return storedDepth == 16 ? 2 : 1; }

// Later planes of the same layer reuse the image that the first plane allocated. Only a change of
// size or format, or a still empty image, charges and allocates again, which discards what is
// already there.
void EnsureImage(TPSDReaderContext& ctx, LayerImage& target, PixelFormat format, const PsdPlaneShape& shape) {
    if (target.Width() == shape.widthPx && target.Height() == shape.heightPx && target.Format() == format &&
        !target.Pixels().empty()) {
        return;
    }
    const std::uint64_t bytes = RowBytes(format, static_cast<std::uint64_t>(shape.widthPx)) *
                                static_cast<std::uint64_t>(shape.heightPx);
    ctx.ChargeDecoded(bytes, shape.label);
    target.Allocate(shape.widthPx, shape.heightPx, format);
}

// All 256 entries are always filled, so any index byte has a colour.
void SetPalette(const TPSDReaderContext& ctx, LayerImage& target) {
    Palette& palette = target.GetPalette();
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        // Without a 768-byte colour table the indices are shown as a grey ramp.
        palette[i] = ctx.colormap ? RgbColor{ctx.colormap->red[i], ctx.colormap->green[i], ctx.colormap->blue[i]}
                                  : RgbColor{v, v, v};
    }
}

// The plane is charged only the first time, at one byte a pixel (a 100 x 50 plane charges 5 000
// bytes). Later alpha planes on the same image reuse it.
AlphaChannel& EnsureAlpha(TPSDReaderContext& ctx, LayerImage& target, const PsdPlaneShape& shape) {
    if (!target.HasAlpha()) {
        ctx.ChargeDecoded(static_cast<std::uint64_t>(shape.widthPx) * static_cast<std::uint64_t>(shape.heightPx),
                          shape.label + " transparency");
    }
    return target.Alpha();
}

void ReadIndexedPlane(TPSDReaderContext& ctx, LayerImage& target, const PsdPlaneShape& shape, PsdPlane& plane,
                      std::vector<std::uint8_t>& buffer) {
    SetPalette(ctx, target);
    AlphaChannel* alpha = nullptr;
    // A transparent index gives the image an alpha plane derived from the indices: pixels equal to
    // transpindex get 0 and all others get 255.
    if (ctx.transpindex >= 0) {
        alpha = &EnsureAlpha(ctx, target, shape);
        alpha->SetFull(false);
    }
    for (int y = 0; y < shape.heightPx; ++y) {
        PsdReadRow(ctx.Stream, plane, buffer);
        std::uint8_t* row = target.Row(y);
        // Indexed rows are stored one byte a sample.
        PsdStoreByteRow(buffer, 1, row, shape.widthPx);
        if (alpha) {
            std::uint8_t* a = alpha->Row(y);
            for (int x = 0; x < shape.widthPx; ++x) a[x] = row[x] == ctx.transpindex ? 0 : 255;
        }
        PsdProgressStep(ctx.XProgress);
    }
}

}  // namespace

void PsdReadAlphaPlane(TPSDReaderContext& ctx, LayerImage& target, const PsdPlaneShape& shape, PsdPlane& plane) {
    std::vector<std::uint8_t> buffer(PsdStoredRowBytes(static_cast<std::uint64_t>(shape.widthPx), shape.storedDepth));
    AlphaChannel& alpha = EnsureAlpha(ctx, target, shape);
    const bool storable = shape.storedDepth == 8 || shape.storedDepth == 16;
    // Every row is read even when it cannot be stored, so the plane's cursor and the stream still
    // move past its data.
    for (int y = 0; y < shape.heightPx; ++y) {
        PsdReadRow(ctx.Stream, plane, buffer);
        if (storable) PsdStoreByteRow(buffer, SampleBytes(shape.storedDepth), alpha.Row(y), shape.widthPx);
    }
    alpha.SetFull(false);
}

void PsdReadChannel(TPSDReaderContext& ctx, LayerImage& target, const PsdPixelMapping& mapping, int channelId,
                    const PsdPlaneShape& shape, PsdPlane& plane) {
    const bool colour = mapping.IsColour(channelId);
    if (!colour && !mapping.IsAlpha(channelId)) return;
    // The image is ensured before an alpha plane too, so the transparency is attached to an image
    // of the plane's size.
    EnsureImage(ctx, target, mapping.format, shape);
    if (!colour) {
        PsdReadAlphaPlane(ctx, target, shape, plane);
        return;
    }
    // The buffer holds one stored row: at width 100 and depth 16 that is (1600 + 7) / 8 = 200
    // bytes.
    std::vector<std::uint8_t> buffer(PsdStoredRowBytes(static_cast<std::uint64_t>(shape.widthPx), shape.storedDepth));
    if (mapping.kind == PsdPixelMapping::Kind::Indexed) {
        ReadIndexedPlane(ctx, target, shape, plane, buffer);
        return;
    }
    const int sampleBytes = SampleBytes(shape.storedDepth);
    for (int y = 0; y < shape.heightPx; ++y) {
        PsdReadRow(ctx.Stream, plane, buffer);
        PsdStoreColourRow(mapping, channelId, buffer, sampleBytes, target.Row(y), shape.widthPx);
        PsdProgressStep(ctx.XProgress);
    }
}

}  // namespace pfg
