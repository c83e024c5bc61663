#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "document/pixel_format.h"

namespace pfg {

// How the planes of one depth and colour mode fill a layer image.
struct PsdPixelMapping {
    enum class Kind { Bitmap, Gray, Indexed, Rgb, Cmyk, Lab };
    Kind kind = Kind::Gray;
    PixelFormat format = PixelFormat::pf8g;
    int colourChannels = 1;  // ids 0 .. colourChannels - 1
    int alphaId = -1;        // the id besides -1 that is the transparency, or -1 alone

    bool IsColour(int id) const { return id >= 0 && id < colourChannels; }
    bool IsAlpha(int id) const { return kind != Kind::Indexed && kind != Kind::Bitmap && (id == -1 || id == alphaId); }
};

// The mapping of a file's depth and mode, or nothing for combinations that
// yield no image (mode 5 or 6, depth 1 outside bitmap, 16-bit indexed, ...).
// 16-bit multichannel is read like 16-bit grayscale.
std::optional<PsdPixelMapping> PsdMapPixels(int depth, int mode);

// Stores one stored row of colour channel c into an image row of widthPx
// pixels. sampleBytes is 1 or 2; 8-bit targets take the high (first) byte of
// 16-bit samples.
void PsdStoreColourRow(const PsdPixelMapping& m, int c, std::span<const std::uint8_t> stored, int sampleBytes,
                       std::uint8_t* imageRow, int widthPx);

// Stores a stored row of transparency (or mask) samples as bytes.
void PsdStoreByteRow(std::span<const std::uint8_t> stored, int sampleBytes, std::uint8_t* row, int widthPx);

}  // namespace pfg
