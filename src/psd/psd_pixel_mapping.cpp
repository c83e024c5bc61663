/*
 * Decides which pixel format a header's depth and mode load into, and copies one stored channel
 * row into that format. PsdMapPixels picks a PsdPixelMapping by depth, through Map8 or Map16 by
 * mode; PsdStoreColourRow then uses its kind and format to place each channel's samples at their
 * slot in an interleaved row, with PsdStoreByteRow and StoreNative16 as helpers for byte and
 * 16-bit samples.
 */
#include "psd/psd_pixel_mapping.h"

#include <cstring>

#include "psd/psd_header.h"
#include "psd/scatter_thirds.h"

namespace pfg {
namespace {

using Kind = PsdPixelMapping::Kind;

std::optional<PsdPixelMapping> Map8(int mode) {
    switch (mode) {
        case kPsdGrayscale:
        case kPsdMultichannel:
        case kPsdDuotone: return PsdPixelMapping{Kind::Gray, PixelFormat::pf8g, 1, 1};
        case kPsdIndexed: return PsdPixelMapping{Kind::Indexed, PixelFormat::pf8p, 1, -1};
        case kPsdRgb: return PsdPixelMapping{Kind::Rgb, PixelFormat::pf24RGB, 3, 3};
        case kPsdCmyk: return PsdPixelMapping{Kind::Cmyk, PixelFormat::pfCMYK, 4, 4};
        case kPsdLab: return PsdPixelMapping{Kind::Lab, PixelFormat::pfCIELab, 3, 3};
        default: return std::nullopt;
    }
}

// Indexed has no 16-bit entry, so a 16-bit indexed header maps to nothing and is refused.
std::optional<PsdPixelMapping> Map16(int mode) {
    switch (mode) {
        case kPsdGrayscale:
        case kPsdDuotone:
        case kPsdMultichannel: return PsdPixelMapping{Kind::Gray, PixelFormat::pf16g, 1, 1};
        case kPsdRgb: return PsdPixelMapping{Kind::Rgb, PixelFormat::pf48RGB, 3, 3};
        case kPsdCmyk: return PsdPixelMapping{Kind::Cmyk, PixelFormat::pfCMYK, 4, 4};
        case kPsdLab: return PsdPixelMapping{Kind::Lab, PixelFormat::pfCIELab, 3, 3};
        default: return std::nullopt;
    }
}

// Assembles the big-endian sample into a value and copies it in host byte order.
void StoreNative16(std::uint8_t* dst, const std::uint8_t* bigEndian) {
    const std::uint16_t v = static_cast<std::uint16_t>((bigEndian[0] << 8) | bigEndian[1]);
    std::memcpy(dst, &v, sizeof v);
}

}  // namespace

std::optional<PsdPixelMapping> PsdMapPixels(int depth, int mode) {
    if (depth == 1) {
        if (mode != kPsdBitmap) return std::nullopt;
        return PsdPixelMapping{Kind::Bitmap, PixelFormat::pf1g, 1, -1};
    }
    if (depth == 8) return Map8(mode);
    if (depth == 16) return Map16(mode);
    // Any depth other than 1, 8 or 16 has no mapping.
    return std::nullopt;
}

void PsdStoreByteRow(std::span<const std::uint8_t> stored, int sampleBytes, std::uint8_t* row, int widthPx) {
    if (sampleBytes == 1 && widthPx > 0) {
        std::memcpy(row, stored.data(), static_cast<std::size_t>(widthPx));
        return;
    }
    // With wider samples only the first byte of each is kept, the most significant one of a
    // big-endian sample.
    for (int x = 0; x < widthPx; ++x) row[x] = stored[static_cast<std::size_t>(x) * sampleBytes];
}

void PsdStoreColourRow(const PsdPixelMapping& m, int c, std::span<const std::uint8_t> stored, int sampleBytes,
                       std::uint8_t* row, int widthPx) {
    const std::size_t w = static_cast<std::size_t>(widthPx);
    const std::size_t sb = static_cast<std::size_t>(sampleBytes);
    switch (m.kind) {
        case Kind::Bitmap:  // a set bit is black in PSD and white in pf1g
            // Bitmap rows are copied whole as packed bits, each byte inverted: a stored 0x80
            // becomes 0x7F.
            for (std::size_t i = 0; i < stored.size(); ++i) row[i] = static_cast<std::uint8_t>(~stored[i]);
            break;
        case Kind::Gray:
            if (m.format == PixelFormat::pf16g) {
                for (std::size_t x = 0; x < w; ++x) StoreNative16(row + 2 * x, &stored[2 * x]);
            } else {
                PsdStoreByteRow(stored, sampleBytes, row, widthPx);
            }
            break;
        case Kind::Indexed:
            PsdStoreByteRow(stored, 1, row, widthPx);
            break;
        case Kind::Rgb:
            if (m.format == PixelFormat::pf48RGB) {
                // Six bytes a pixel, two per channel; ChannelAt gives the slot of file channel c,
                // so a slot of 1 at x = 2 writes bytes 14 and 15.
                for (std::size_t x = 0; x < w; ++x) StoreNative16(row + 6 * x + 2 * ChannelAt(m.format, c), &stored[2 * x]);
            } else if (sb == 1) {
                ScatterThirds(stored.data(), w, row + ChannelAt(m.format, c));
            } else {
                for (std::size_t x = 0; x < w; ++x) row[3 * x + ChannelAt(m.format, c)] = stored[x * sb];
            }
            break;
        case Kind::Cmyk:
            // File channel c goes straight to byte c of each four-byte pixel.
            for (std::size_t x = 0; x < w; ++x) row[4 * x + c] = stored[x * sb];
            break;
        case Kind::Lab: {
            // a and b are stored offset by 128; pfCIELab holds them signed.
            const std::uint8_t offset = c == 0 ? 0 : 128;
            // Subtraction wraps in 8 bits: a stored 128 becomes 0 and a stored 100 becomes 228,
            // read as -28 when signed.
            for (std::size_t x = 0; x < w; ++x) row[3 * x + c] = static_cast<std::uint8_t>(stored[x * sb] - offset);
            break;
        }
    }
}

}  // namespace pfg
