/*
 * Converts LayerImage pixels between formats by passing each row through a blue, green, red buffer
 * of Width() times 3 bytes. RowToBgr and RowFromBgr check the row and buffer size, then call the
 * row functions that FormatInfo gives for the image's format. ConvertedCopy reuses one such buffer
 * for every row, and ConvertPixelFormat replaces the image with that copy.
 */
#include "imaging/pixel_conversion.h"

#include <string>
#include <vector>

#include "document/colour_math.h"
#include "io/error.h"

namespace pfg {
namespace {

// Throws instead of letting a row function run past the buffer. The row must lie in 0..Height()-1,
// and the buffer must hold at least Width()*3 bytes, so a 10-pixel-wide image needs 30.
void CheckRowSpan(const LayerImage& image, int y, std::size_t bytes) {
    if (y < 0 || y >= image.Height() || bytes < static_cast<std::size_t>(image.Width()) * 3) {
        throw Error(ErrorKind::Internal, "row " + std::to_string(y) + " of a " + std::to_string(image.Width()) + "x" +
                                             std::to_string(image.Height()) + " image does not fit a buffer of " +
                                             std::to_string(bytes) + " bytes");
    }
}

}  // namespace

void RowToBgr(const LayerImage& image, int y, std::span<std::uint8_t> bgr) {
    CheckRowSpan(image, y, bgr.size());
    // The palette pointer is passed for every format; the format's row function decides whether it
    // reads it.
    FormatInfo(image.Format()).rowToBgr(image.Row(y), image.Width(), image.GetPalette().data(), bgr.data());
}

void RowFromBgr(std::span<const std::uint8_t> bgr, LayerImage& image, int y) {
    CheckRowSpan(image, y, bgr.size());
    FormatInfo(image.Format()).rowFromBgr(bgr.data(), image.Width(), image.Row(y));
}

LayerImage ConvertedCopy(const LayerImage& image, PixelFormat target) {
    if (image.Format() == target) return image;
    LayerImage out(image.Width(), image.Height(), target);
    // The palette is filled before any row is written, because RowFromBgr writes pf8p indices into
    // this fixed 3-3-2 palette rather than building one.
    if (target == PixelFormat::pf8p) {
        for (int i = 0; i < 256; ++i) out.GetPalette()[static_cast<std::size_t>(i)] = Palette332Entry(i);
    }
    std::vector<std::uint8_t> bgr(static_cast<std::size_t>(image.Width()) * 3);
    for (int y = 0; y < image.Height(); ++y) {
        RowToBgr(image, y, bgr);
        RowFromBgr(bgr, out, y);
    }
    // The transparency plane is copied, so the result and the source can change independently.
    if (const AlphaChannel* alpha = image.AlphaOrNull()) out.SetAlpha(std::make_unique<AlphaChannel>(*alpha));
    return out;
}

void ConvertPixelFormat(LayerImage& image, PixelFormat target) {
    if (image.Format() == target) return;
    // Building the result in a separate image first leaves the caller's image unchanged if the
    // conversion throws.
    LayerImage out = ConvertedCopy(image, target);
    image = std::move(out);
}

}  // namespace pfg
