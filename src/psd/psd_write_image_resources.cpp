/*
 * Builds each resource in a memory buffer, frames it as an 8BIM block and appends it to the
 * stream. The section's length is a zero placeholder, patched after the last block and the
 * even-byte padding. ResolutionResource and PsdThumbnailResource fill fixed-size headers with
 * PutBE. The thumbnail's header is filled only after its JPEG is encoded, so that the compressed
 * size is known.
 */
#include "psd/psd_write_image_resources.h"

#include <algorithm>
#include <string>

#include "imaging/jpeg_codec.h"
#include "io/error.h"

namespace pfg {

namespace {

// Big-endian store into a buffer that must already hold at + widthBytes bytes; bits of value above
// widthBytes are dropped.
void PutBE(std::vector<std::uint8_t>& out, std::size_t at, std::uint64_t value, int widthBytes) {
    for (int i = 0; i < widthBytes; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * (widthBytes - 1 - i)));
}

// 16.16 fixed point: 32767 dpi is the most the signed field holds.
std::uint32_t FixedDpi(int dpi) {
    const std::int64_t clamped = std::clamp<std::int64_t>(dpi, 0, 32767);
    // E.g. 72 dpi becomes 72 × 65536 = 4 718 592; negative dpi becomes 0.
    return static_cast<std::uint32_t>(clamped * 65536);
}

// The stored values of the file the document came from, unless a caller has
// chosen another resolution since.
std::vector<std::uint8_t> ResolutionResource(const IOParams& params) {
    std::vector<std::uint8_t> data(16);
    // The stored fields, units included, are reused only when both dpi values still match the
    // params; otherwise plain dpi with inch units is written.
    if (const auto& r = params.PSD_Resolution; r && r->dpiX == params.DpiX && r->dpiY == params.DpiY) {
        PutBE(data, 0, static_cast<std::uint32_t>(r->hResFixed), 4);
        PutBE(data, 4, r->hResUnit, 2);
        PutBE(data, 6, r->widthUnit, 2);
        PutBE(data, 8, static_cast<std::uint32_t>(r->vResFixed), 4);
        PutBE(data, 12, r->vResUnit, 2);
        PutBE(data, 14, r->heightUnit, 2);
        return data;
    }
    PutBE(data, 0, FixedDpi(params.DpiX), 4);
    PutBE(data, 4, 1, 2);  // pixels per inch
    PutBE(data, 6, 1, 2);  // width shown in inches
    PutBE(data, 8, FixedDpi(params.DpiY), 4);
    PutBE(data, 12, 1, 2);
    PutBE(data, 14, 1, 2);
    return data;
}

std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::vector<std::uint8_t> PsdThumbnailResource(const LayerImage& thumbnail) {
    JpegEncodeOptions options;  // a fresh parameter set: quality 80, baseline, no smoothing
    options.quality = 80;
    options.smoothing = 0;
    // The 28-byte header is zeroed first and filled after encoding, since the compressed size is
    // only known then.
    std::vector<std::uint8_t> data(28, 0);
    const std::vector<std::uint8_t> jpeg = EncodeJpeg(thumbnail, options);
    data.insert(data.end(), jpeg.begin(), jpeg.end());
    const std::uint64_t w = static_cast<std::uint64_t>(thumbnail.Width());
    const std::uint64_t h = static_cast<std::uint64_t>(thumbnail.Height());
    PutBE(data, 0, 1, 4);  // JPEG RGB
    PutBE(data, 4, w, 4);
    PutBE(data, 8, h, 4);
    // For a 100 × 50 thumbnail: row bytes 300, total bytes 15 000, and the compressed size is the
    // JPEG's length.
    PutBE(data, 12, w * 3, 4);
    PutBE(data, 16, w * h * 3, 4);
    PutBE(data, 20, data.size() - 28, 4);
    // 24 bits per pixel in 1 plane.
    PutBE(data, 24, 24, 2);
    PutBE(data, 26, 1, 2);
    return data;
}

void PsdWriteResourceBlock(OutputStream& stream, std::uint16_t id, std::span<const std::uint8_t> data) {
    // The block's size field is 4 bytes, so larger data cannot be framed.
    if (data.size() > 0xFFFFFFFFu) {
        throw Error(ErrorKind::Limit, stream.Name() + ": resource " + std::to_string(id) + " of " +
                                          std::to_string(data.size()) + " bytes exceeds the 4 GiB a block holds");
    }
    if (stream.Position() % 2 != 0) WriteU8(stream, 0);
    WriteAscii(stream, "8BIM");
    WriteBE(stream, id, 2);
    WriteBE(stream, 0, 2);  // empty name, padded to even
    WriteBE(stream, data.size(), 4);
    WriteBytes(stream, data);
}

void PsdWriteImageResources(PsdWriteContext& ctx) {
    OutputStream& out = ctx.stream;
    const IOParams& params = ctx.params;
    const std::uint64_t start = out.Position();
    WriteBE(out, 0, 4);
    PsdWriteResourceBlock(out, 1005, ResolutionResource(params));
    if (ctx.merged.format == PixelFormat::pf8p) {
        const std::uint8_t index[2] = {0, 255};
        // The two bytes form the big-endian value 255.
        PsdWriteResourceBlock(out, 1047, index);
    }
    const std::vector<std::uint8_t> iptc = params.IPTC_Info.Serialize();
    if (!iptc.empty()) PsdWriteResourceBlock(out, 1028, iptc);
    if (!params.InputICCProfile.empty()) PsdWriteResourceBlock(out, 1039, params.InputICCProfile);
    if (params.EXIF_Bitmap && !params.EXIF_Bitmap->IsEmpty()) {
        PsdWriteResourceBlock(out, 1036, PsdThumbnailResource(*params.EXIF_Bitmap));
    }
    if (!params.XMP_Info.empty()) PsdWriteResourceBlock(out, 1060, Bytes(params.XMP_Info));
    // The section as a whole is padded to even before its length is patched; that length excludes
    // its own 4-byte field.
    if (out.Position() % 2 != 0) WriteU8(out, 0);
    PatchLength(out, start, out.Size() - start - 4, 4, "image resources section");
}

}  // namespace pfg
