/*
 * Computes a row span of a layer's coverage in document coordinates as the product of the layer's
 * alpha, the user mask stored as the next layer, and an optional vector path coverage. Every
 * factor is a byte scaled to 255, so 255 means fully covered and 0 hidden. ActiveMask finds the
 * mask, and LayerRowCoverage fills the span, reusing the CoverageScratch buffers from row to row.
 */
#include "imaging/layer_coverage.h"

#include <algorithm>

#include "document/colour_math.h"
#include "imaging/pixel_conversion.h"

namespace pfg {
namespace {

// a x m / 255 rounded to nearest, exact for all bytes.
std::uint8_t MultiplyBytes(std::uint8_t a, std::uint8_t m) {
    // Adding 128 rounds, and (t + t/256)/256 stands in for division by 255. For example, 255 x 128
    // gives t = 32768, and (32768 + 128) >> 8 = 128.
    const unsigned t = a * m + 128u;
    return static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
}

// A mask of lower density hides less: at density d a value m acts as
// 255 - d (255 - m) / 255.
std::uint8_t Softened(std::uint8_t m, std::uint8_t density) {
    // For example, at density 128 a black mask value 0 becomes 255 - 128 = 127, so it hides only
    // about half.
    return density == 255 ? m : static_cast<std::uint8_t>(255 - MultiplyBytes(density, 255 - m));
}

void ApplyMaskValue(std::span<std::uint8_t> coverage, std::uint8_t m) {
    // 255 and 0 skip the per-pixel multiply; the result is what MultiplyBytes would give.
    if (m == 255) return;
    if (m == 0) {
        std::fill(coverage.begin(), coverage.end(), 0);
        return;
    }
    for (auto& c : coverage) c = MultiplyBytes(c, m);
}

// Transparency times the user mask.
void UserMaskRowCoverage(const Layer& layer, const Layer* mask, std::int64_t docY, std::int64_t docX0,
                         std::span<std::uint8_t> coverage, std::vector<std::uint8_t>& maskBgr) {
    const int layerY = static_cast<int>(docY - layer.PosY);
    const int layerX0 = static_cast<int>(docX0 - layer.PosX);
    const AlphaChannel* alpha = layer.Image.AlphaOrNull();
    // With no alpha channel, or a full one, the span starts fully covered at 255.
    if (alpha && !alpha->Full()) {
        std::copy_n(alpha->Row(layerY) + layerX0, coverage.size(), coverage.begin());
    } else {
        std::fill(coverage.begin(), coverage.end(), 255);
    }
    if (!mask) return;
    const std::int64_t maskX0 = mask->PosX;
    const std::int64_t maskX1 = maskX0 + mask->Width();
    // Pixels off the mask's rectangle take its default colour, softened by density the same way as
    // pixels inside.
    const std::uint8_t outside = Softened(mask->MaskDefaultColor, mask->MaskDensity);
    if (docY < mask->PosY || docY >= static_cast<std::int64_t>(mask->PosY) + mask->Height()) {
        ApplyMaskValue(coverage, outside);
        return;
    }
    // Columns [inside0, inside1) of the span lie under the mask's rectangle.
    const auto count = static_cast<std::int64_t>(coverage.size());
    // Clamping keeps inside0 <= inside1 within the span. With docX0 = 10, 20 columns and a mask
    // over x 15 to 25, inside runs from 5 to 15. A mask wholly to one side leaves an empty range,
    // so the whole span takes outside.
    const std::int64_t inside0 = std::clamp<std::int64_t>(maskX0 - docX0, 0, count);
    const std::int64_t inside1 = std::clamp<std::int64_t>(maskX1 - docX0, inside0, count);
    ApplyMaskValue(coverage.subspan(0, static_cast<std::size_t>(inside0)), outside);
    ApplyMaskValue(coverage.subspan(static_cast<std::size_t>(inside1)), outside);
    const int maskY = static_cast<int>(docY - mask->PosY);
    const std::uint8_t* maskRow = mask->Image.Row(maskY);
    // A mask not in pf8g is converted to blue, green, red, and each pixel is read through its
    // luminance.
    if (mask->Image.Format() != PixelFormat::pf8g) {
        maskBgr.resize(static_cast<std::size_t>(mask->Width()) * 3);
        RowToBgr(mask->Image, maskY, maskBgr);
        maskRow = nullptr;
    }
    const std::int64_t offset = docX0 - maskX0;  // mask column of coverage[0]
    for (std::int64_t i = inside0; i < inside1; ++i) {
        const auto mx = static_cast<std::size_t>(offset + i);
        const std::uint8_t m =
            maskRow ? maskRow[mx] : Luminance(maskBgr[3 * mx + 2], maskBgr[3 * mx + 1], maskBgr[3 * mx]);
        auto& c = coverage[static_cast<std::size_t>(i)];
        c = MultiplyBytes(c, Softened(m, mask->MaskDensity));
    }
}

}  // namespace

const Layer* ActiveMask(const LayeredDocument& document, int index) {
    // Only the very next layer can mask this one, so the last layer never has a mask.
    if (index + 1 >= document.LayersCount()) return nullptr;
    const Layer& mask = document.Layers(index + 1);
    return mask.IsMask && !mask.MaskDisabled ? &mask : nullptr;
}

void LayerRowCoverage(const Layer& layer, const Layer* mask, const PathCoverage* vector, std::int64_t docY,
                      std::int64_t docX0, std::span<std::uint8_t> coverage, CoverageScratch& scratch) {
    UserMaskRowCoverage(layer, mask, docY, docX0, coverage, scratch.maskBgr);
    // Vector coverage is multiplied in after the user mask, pixel by pixel.
    if (!vector) return;
    scratch.vector.resize(coverage.size());
    vector->Row(docY, docX0, scratch.vector, scratch.path);
    for (std::size_t i = 0; i < coverage.size(); ++i) coverage[i] = MultiplyBytes(coverage[i], scratch.vector[i]);
}

}  // namespace pfg
