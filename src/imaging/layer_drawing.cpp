#include "imaging/layer_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "document/error.h"
#include "imaging/colour_math.h"
#include "imaging/pixel_conversion.h"

namespace pfg {
namespace {

// Rectangles in 64 bits: positions come from files and PosX + Width may pass INT_MAX.
struct Span64 {
    std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1, y1 exclusive
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
};

Span64 LayerSpan(const Layer& layer) {
    return {layer.PosX, layer.PosY, static_cast<std::int64_t>(layer.PosX) + layer.Width(),
            static_cast<std::int64_t>(layer.PosY) + layer.Height()};
}

Span64 Intersect(const Span64& a, const Span64& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// What a layer adds to the picture: its rectangle, or for a Cropped layer only
// the part inside layer 0's.
Span64 ContributedSpan(const LayeredDocument& document, int index, const Span64& base) {
    const Layer& layer = document.Layers(index);
    Span64 span = LayerSpan(layer);
    if (layer.Cropped) span = Intersect(span, base);
    return span;
}

// Coverage of one row of a layer before Opacity: its alpha (255 without a plane),
// lowered to the grey of the mask above where that is smaller, 0 beyond the mask.
void RowCoverage(const Layer& layer, const Layer* mask, std::int64_t docY, std::int64_t docX0,
                 std::vector<std::uint8_t>& coverage, std::vector<std::uint8_t>& maskBgr) {
    const int layerY = static_cast<int>(docY - layer.PosY);
    const int layerX0 = static_cast<int>(docX0 - layer.PosX);
    const AlphaChannel* alpha = layer.Image.AlphaOrNull();
    if (alpha && !alpha->Full()) {
        std::copy_n(alpha->Row(layerY) + layerX0, coverage.size(), coverage.begin());
    } else {
        std::fill(coverage.begin(), coverage.end(), 255);
    }
    if (!mask) return;
    const Span64 maskSpan = LayerSpan(*mask);
    if (docY < maskSpan.y0 || docY >= maskSpan.y1) {
        std::fill(coverage.begin(), coverage.end(), 0);
        return;
    }
    const int maskY = static_cast<int>(docY - mask->PosY);
    const std::uint8_t* maskRow = mask->Image.Row(maskY);
    if (mask->Image.Format() != PixelFormat::pf8g) {
        RowToBgr(mask->Image, maskY, maskBgr);
        maskRow = nullptr;
    }
    // Columns [inside0, inside1) of the row lie under the mask; the rest is hidden.
    const auto count = static_cast<std::int64_t>(coverage.size());
    const std::int64_t inside0 = std::clamp<std::int64_t>(maskSpan.x0 - docX0, 0, count);
    const std::int64_t inside1 = std::clamp<std::int64_t>(maskSpan.x1 - docX0, inside0, count);
    std::fill(coverage.begin(), coverage.begin() + inside0, 0);
    std::fill(coverage.begin() + inside1, coverage.end(), 0);
    const std::int64_t maskX0 = docX0 - mask->PosX;  // mask column of coverage[0]
    for (std::int64_t i = inside0; i < inside1; ++i) {
        const auto mx = static_cast<std::size_t>(maskX0 + i);
        const std::uint8_t m =
            maskRow ? maskRow[mx] : Luminance(maskBgr[3 * mx + 2], maskBgr[3 * mx + 1], maskBgr[3 * mx]);
        coverage[static_cast<std::size_t>(i)] = std::min(coverage[static_cast<std::size_t>(i)], m);
    }
}

void CheckLayerImage(const Layer& layer, int index) {
    const AlphaChannel* alpha = layer.Image.AlphaOrNull();
    if (alpha && (alpha->Width() != layer.Width() || alpha->Height() != layer.Height())) {
        throw Error(ErrorKind::Internal, "layer " + std::to_string(index) + ": transparency plane of " +
                                             std::to_string(alpha->Width()) + "x" + std::to_string(alpha->Height()) +
                                             " does not match its image of " + std::to_string(layer.Width()) + "x" +
                                             std::to_string(layer.Height()));
    }
}

// Source over destination with weight coverage x Opacity. Opacity is taken in
// 1/65536 steps, so that 0.99 and 0.98 stay distinct and the sums stay exact.
constexpr std::int64_t kOpacityOne = 65536;
constexpr std::int64_t kDenominator = 255 * kOpacityOne;
constexpr std::uint32_t kDenominator32 = static_cast<std::uint32_t>(kDenominator);
static_assert(255ull * kDenominator + kDenominator / 2 < (1ull << 32), "composition sums must fit 32 bits");

// (dst × (D − w) + src × w + D/2) ÷ D with w = D is src exactly: fully
// covered pixels of an opaque layer are copied, which is most of a page.
void ComposeRow(const std::uint8_t* layerBgr, const std::vector<std::uint8_t>& coverage, std::int64_t opacity,
                std::uint8_t* canvas) {
    const std::size_t n = coverage.size();
    for (std::size_t i = 0; i < n;) {
        const std::int64_t w = coverage[i] * opacity;
        if (w == kDenominator) {
            std::size_t end = i + 1;
            while (end < n && coverage[end] == 255) ++end;
            std::memcpy(canvas + 3 * i, layerBgr + 3 * i, 3 * (end - i));
            i = end;
            continue;
        }
        if (w != 0) {
            // Both products together stay within 255 x D and the sum below
            // 255.5 x D < 2^32, so 32-bit arithmetic gives the same quotient.
            const auto w32 = static_cast<std::uint32_t>(w);
            for (std::size_t c = 0; c < 3; ++c) {
                std::uint8_t& dst = canvas[3 * i + c];
                const std::uint32_t n = dst * (kDenominator32 - w32) + layerBgr[3 * i + c] * w32 + kDenominator32 / 2;
                dst = static_cast<std::uint8_t>(n / kDenominator32);
            }
        }
        ++i;
    }
}

// Draws the rows of layer index that fall inside window (document coordinates)
// onto canvas, whose row 0 and column 0 stand for window.y0 and window.x0.
void DrawLayer(const LayeredDocument& document, int index, const Span64& base, const Span64& window,
               LayerImage& canvas) {
    const Layer& layer = document.Layers(index);
    // A NaN opacity (from a damaged file or a bad computation) draws nothing rather than garbage.
    const double clamped = std::isnan(layer.Opacity) ? 0.0 : std::clamp(layer.Opacity, 0.0, 1.0);
    const std::int64_t opacity = std::llround(clamped * kOpacityOne);
    if (opacity == 0 || layer.Image.IsEmpty()) return;
    const Span64 area = Intersect(ContributedSpan(document, index, base), window);
    if (area.Empty()) return;
    CheckLayerImage(layer, index);
    const Layer* mask = nullptr;
    if (index + 1 < document.LayersCount() && document.Layers(index + 1).IsMask) mask = &document.Layers(index + 1);

    const auto count = static_cast<std::size_t>(area.x1 - area.x0);
    std::vector<std::uint8_t> coverage(count);
    std::vector<std::uint8_t> maskBgr(mask ? static_cast<std::size_t>(mask->Width()) * 3 : 0);
    const bool direct = layer.Image.Format() == PixelFormat::pf24RGB;
    std::vector<std::uint8_t> converted(direct ? 0 : static_cast<std::size_t>(layer.Width()) * 3);
    const auto layerX0 = static_cast<std::size_t>(area.x0 - layer.PosX);
    for (std::int64_t docY = area.y0; docY < area.y1; ++docY) {
        RowCoverage(layer, mask, docY, area.x0, coverage, maskBgr);
        const int layerY = static_cast<int>(docY - layer.PosY);
        const std::uint8_t* source = layer.Image.Row(layerY);
        if (!direct) {
            RowToBgr(layer.Image, layerY, converted);
            source = converted.data();
        }
        std::uint8_t* target = canvas.Row(static_cast<int>(docY - window.y0)) + 3 * (area.x0 - window.x0);
        ComposeRow(source + 3 * layerX0, coverage, opacity, target);
    }
}

// The bytes of LayerImage::Fill for pf24RGB, one row built and copied down.
void FillCanvas(LayerImage& canvas, RgbColor colour) {
    if (canvas.IsEmpty()) return;
    std::uint8_t* first = canvas.Row(0);
    for (int x = 0; x < canvas.Width(); ++x) {
        first[3 * x] = colour.blue;
        first[3 * x + 1] = colour.green;
        first[3 * x + 2] = colour.red;
    }
    for (int y = 1; y < canvas.Height(); ++y) std::memcpy(canvas.Row(y), first, canvas.RowBytes());
}

}  // namespace

PixelRect DocumentExtent(const LayeredDocument& document) {
    Span64 extent = LayerSpan(document.Layers(0));
    bool any = !extent.Empty();
    for (int i = 0; i < document.LayersCount(); ++i) {
        const Span64 span = ContributedSpan(document, i, LayerSpan(document.Layers(0)));
        if (span.Empty()) continue;
        if (!any) {
            extent = span;
            any = true;
            continue;
        }
        extent = {std::min(extent.x0, span.x0), std::min(extent.y0, span.y0), std::max(extent.x1, span.x1),
                  std::max(extent.y1, span.y1)};
    }
    if (!any) return PixelRect{document.Layers(0).PosX, document.Layers(0).PosY, 0, 0};
    const std::int64_t width = extent.x1 - extent.x0;
    const std::int64_t height = extent.y1 - extent.y0;
    if (width > INT32_MAX || height > INT32_MAX) {
        throw Error(ErrorKind::Limit, "the layers span " + std::to_string(width) + "x" + std::to_string(height) +
                                          " pixels, beyond the largest picture of " + std::to_string(INT32_MAX) +
                                          " pixels a side");
    }
    return PixelRect{static_cast<int>(extent.x0), static_cast<int>(extent.y0), static_cast<int>(width),
                     static_cast<int>(height)};
}

namespace {

Span64 SpanOf(const PixelRect& rect) {
    return {rect.x, rect.y, static_cast<std::int64_t>(rect.x) + rect.width,
            static_cast<std::int64_t>(rect.y) + rect.height};
}

// Layers from firstLayer up, drawn onto canvas (window in document coordinates).
void DrawFrom(const LayeredDocument& document, int firstLayer, const Span64& base, const Span64& window,
              LayerImage& canvas) {
    for (int i = firstLayer; i < document.LayersCount(); ++i) {
        const Layer& layer = document.Layers(i);
        // A mask shapes the layer below it and is never a picture of its own.
        if (!layer.Visible || layer.IsMask) continue;
        DrawLayer(document, i, base, window, canvas);
    }
}

// Layer 0 drawn onto the background-filled canvas gives back its own bytes
// when it fills the whole extent opaquely: RGB, full opacity, every alpha
// byte 255 and no mask above it.
bool BaseIsTheCanvas(const LayeredDocument& document, const PixelRect& extent) {
    const Layer& base = document.Layers(0);
    if (!base.Visible || base.IsMask || base.Image.Format() != PixelFormat::pf24RGB || base.Image.IsEmpty()) {
        return false;
    }
    if (document.LayersCount() > 1 && document.Layers(1).IsMask) return false;
    const double clamped = std::isnan(base.Opacity) ? 0.0 : std::clamp(base.Opacity, 0.0, 1.0);
    if (std::llround(clamped * kOpacityOne) != kOpacityOne) return false;
    const Span64 span = LayerSpan(base);
    const Span64 whole = SpanOf(extent);
    if (span.x0 != whole.x0 || span.y0 != whole.y0 || span.x1 != whole.x1 || span.y1 != whole.y1) return false;
    const AlphaChannel* alpha = base.Image.AlphaOrNull();
    if (alpha && (alpha->Width() != base.Width() || alpha->Height() != base.Height())) return false;
    return !alpha || alpha->Full() ||
           std::all_of(alpha->Data().begin(), alpha->Data().end(), [](std::uint8_t a) { return a == 255; });
}

}  // namespace

LayerImage DrawLayers(const LayeredDocument& document, PixelRect* extentOut) {
    const PixelRect extent = DocumentExtent(document);
    if (extentOut) *extentOut = extent;
    LayerImage canvas(extent.width, extent.height, PixelFormat::pf24RGB);
    DrawLayerRows(document, extent, 0, extent.height, canvas);
    return canvas;
}

LayerImage DrawLayersTakingBase(LayeredDocument& document, PixelRect* extentOut) {
    const PixelRect extent = DocumentExtent(document);
    if (extentOut) *extentOut = extent;
    if (!BaseIsTheCanvas(document, extent)) return DrawLayers(document);
    const Span64 base = LayerSpan(document.Layers(0));
    LayerImage canvas = std::move(document.Layers(0).Image);
    document.Layers(0).Image.Clear();
    canvas.RemoveAlpha();
    canvas.GetPalette() = Palette{};
    DrawFrom(document, 1, base, SpanOf(extent), canvas);
    return canvas;
}

void DrawLayerRows(const LayeredDocument& document, const PixelRect& extent, int y0, int y1, LayerImage& strip) {
    const int rows = std::max(0, y1 - y0);
    if (strip.Width() != extent.width || strip.Height() != rows || strip.Format() != PixelFormat::pf24RGB) {
        strip.Allocate(extent.width, rows, PixelFormat::pf24RGB);
    }
    FillCanvas(strip, document.Background);
    const std::int64_t top = static_cast<std::int64_t>(extent.y) + y0;
    const Span64 window{extent.x, top, static_cast<std::int64_t>(extent.x) + extent.width, top + rows};
    DrawFrom(document, 0, LayerSpan(document.Layers(0)), window, strip);
}

}  // namespace pfg
