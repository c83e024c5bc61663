/*
 * Reads the colour mode data and the image resources section. PsdReadImageResources walks 8BIM
 * blocks inside a Section bounded by the stated length and stops quietly at the first malformed
 * block. It throws only when a block exceeds maxResourceBytes, and always ends at start plus the
 * section length. Each block's bytes go to PsdReadResourceBlock, which stores what it recognises
 * in params or ctx. A decoded thumbnail can replace the merged target and switch off layer
 * loading.
 */
#include "psd/psd_read_resources.h"

#include <algorithm>
#include <string>

#include "imaging/jpeg_codec.h"
#include "io/error.h"

namespace pfg {
namespace {

// Only a colour table of exactly this length is read into colormap, as red, green, then blue; any
// other length is skipped.
constexpr std::size_t kColorTableBytes = 768;
// Resource 1036 puts a 28-byte header before its JPEG.
constexpr std::size_t kThumbnailHeaderBytes = 28;

// Big-endian reads with no bounds check; callers first guarantee that at + 4 bytes exist, as the
// size >= 16 test does for resolution.
std::int32_t Be32At(std::span<const std::uint8_t> d, std::size_t at) {
    return static_cast<std::int32_t>((std::uint32_t{d[at]} << 24) | (std::uint32_t{d[at + 1]} << 16) |
                                     (std::uint32_t{d[at + 2]} << 8) | d[at + 3]);
}

std::uint16_t Be16At(std::span<const std::uint8_t> d, std::size_t at) {
    return static_cast<std::uint16_t>((d[at] << 8) | d[at + 1]);
}

// 16.16 fixed-point pixels per inch, each followed by its two unit fields.
void ReadResolution(IOParams& params, std::span<const std::uint8_t> data) {
    ResolutionInfo r;
    r.hResFixed = Be32At(data, 0);
    r.hResUnit = Be16At(data, 4);
    r.widthUnit = Be16At(data, 6);
    r.vResFixed = Be32At(data, 8);
    r.vResUnit = Be16At(data, 12);
    r.heightUnit = Be16At(data, 14);
    // Integer division drops the fraction: 72.5 dpi stored as 4751360 gives 72.
    params.DpiX = r.hResFixed / 65536;
    params.DpiY = r.vResFixed / 65536;
    r.dpiX = params.DpiX;
    r.dpiY = params.DpiY;
    params.PSD_Resolution = r;
}

void ReadThumbnail(TPSDReaderContext& ctx, std::span<const std::uint8_t> data) {
    IOParams& params = ctx.params;
    try {
        // The preview's pixels count against the same budget as the layers, so
        // a tiny resource cannot claim a gigapixel preview.
        const std::uint64_t maxPixels = (ctx.limits.maxDecodedBytes - ctx.decodedBytes) / 3;
        auto thumbnail =
            DecodeJpeg(data.subspan(kThumbnailHeaderBytes), ctx.Stream.Name() + " thumbnail", maxPixels);
        params.EXIF_Bitmap = std::make_shared<LayerImage>(std::move(thumbnail));
    } catch (const Error&) {
        // A damaged preview must not cost the designer the template itself.
        return;
    }
    // Only when a thumbnail was asked for and a target exists. thumbnailLoaded then makes
    // PsdWantsMergedImage skip the composite.
    if (params.GetThumbnail && ctx.MergedBitmap) {
        ctx.LoadLayers = false;
        *ctx.MergedBitmap = *params.EXIF_Bitmap;
        ctx.thumbnailLoaded = true;
    }
}

}  // namespace

void PsdReadColorModeData(TPSDReaderContext& ctx) {
    PsdByteReader& in = ctx.Stream;
    const std::uint64_t length = in.U32("colour mode data length");
    // The whole length is required up front, before either branch reads or skips it.
    in.Require(length, "colour mode data");
    if (length != kColorTableBytes) {
        in.Skip(length, "colour mode data");
        return;
    }
    TColorMap map;
    in.Read(map.red, "colour table");
    in.Read(map.green, "colour table");
    in.Read(map.blue, "colour table");
    ctx.colormap = map;
}

void PsdReadResourceBlock(TPSDReaderContext& ctx, std::uint16_t id, std::span<const std::uint8_t> data) {
    IOParams& params = ctx.params;
    // Unlisted ids are ignored. Each case that indexes the bytes first checks a minimum size.
    switch (id) {
        case 1005:
            if (data.size() >= 16) ReadResolution(params, data);
            break;
        case 1028:
            params.IPTC_Info.Parse(data);
            break;
        case 1036:
            if (data.size() >= kThumbnailHeaderBytes) ReadThumbnail(ctx, data);
            break;
        case 1039:
            params.InputICCProfile.assign(data.begin(), data.end());
            ctx.hasICC = true;
            break;
        case 1047:
            // Two big-endian bytes, so 0x00 0x05 gives index 5.
            if (data.size() >= 2) ctx.transpindex = (data[0] << 8) | data[1];
            break;
        case 1060:
            params.XMP_Info.assign(data.begin(), data.end());
            break;
        default:
            break;
    }
}

void PsdReadImageResources(TPSDReaderContext& ctx) {
    PsdByteReader& in = ctx.Stream;
    const std::uint64_t sectionLength = in.U32("image resources length");
    const std::uint64_t start = in.Position();
    {
        PsdByteReader::Section section(in, sectionLength, "image resources");
        // Every count below stays within the section, so a damaged block can
        // never make the reader wander outside it.
        while (in.Remaining() > 0) {
            // Alignment follows the absolute file position, since the pad is skipped whenever that
            // position is odd.
            if (in.Position() % 2 != 0) {  // resource data is padded to an even size
                in.Skip(1, "resource pad byte");
                if (in.Remaining() == 0) break;
            }
            if (in.Remaining() < 4) break;
            std::array<std::uint8_t, 4> signature{};
            in.Read(signature, "resource signature");
            // Any other signature ends the walk; the seek at the end still lands past the section.
            if (signature != std::array<std::uint8_t, 4>{'8', 'B', 'I', 'M'}) break;
            if (in.Remaining() < 2 + 2) break;
            const std::uint16_t id = in.U16("resource id");
            const std::uint8_t nameLength = in.U8("resource name length");
            // The name with its length byte is padded to an even size.
            const std::uint64_t nameBytes = nameLength + (nameLength % 2 == 0 ? 1u : 0u);
            if (in.Remaining() < nameBytes + 4) break;
            in.Skip(nameBytes, "resource name");
            const std::int64_t size = in.I32("resource size");
            // Sizes below 1, beyond the file, or beyond the section end the walk without an error.
            // Only a fitting block over maxResourceBytes throws.
            if (size < 1 || static_cast<std::uint64_t>(size) > in.Size()) break;
            if (static_cast<std::uint64_t>(size) > in.Remaining()) break;
            if (static_cast<std::uint64_t>(size) > ctx.limits.maxResourceBytes) {
                throw Error(ErrorKind::Limit, in.Name() + ": image resource " + std::to_string(id) + ": size " +
                                                  std::to_string(size) + " exceeds the limit of " +
                                                  std::to_string(ctx.limits.maxResourceBytes) + " bytes");
            }
            const auto data = in.ReadVector(static_cast<std::uint64_t>(size), "resource data");
            PsdReadResourceBlock(ctx, id, data);
        }
    }
    // Reached however the walk ended, so the next section is read from its stated place.
    in.SeekTo(start + sectionLength, "image resources");
}

}  // namespace pfg
