/*
 * Draws a layered document's page into a pf24RGB picture, one row range at a time. Every entry
 * point builds or receives a draw plan (BuildDrawPlan) and hands rows to PaintRows. PaintRows
 * starts each row as the background in the document's draw space, lets a RowPainter composite the
 * plan's children onto it, and converts rows of other spaces into the canvas. DrawLayers draws the
 * whole page at once or in parallel bands, and DrawLayerRows draws a strip. PageFlattening can
 * start from layer 0's own pixels when they already are the drawn page, then skips that child and
 * the background fill.
 */
#include "imaging/layer_drawing.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

#include "imaging/draw_plan.h"
#include "imaging/draw_space.h"
#include "imaging/row_painter.h"

namespace pfg {
namespace {

// The right and bottom edges are summed in 64 bits so that x + width cannot overflow int; {10, 20,
// 100, 50} gives {10, 20, 110, 70}.
Span64 SpanOf(const PixelRect& rect) {
    return {rect.x, rect.y, static_cast<std::int64_t>(rect.x) + rect.width,
            static_cast<std::int64_t>(rect.y) + rect.height};
}

void FillRow(std::uint8_t* row, std::size_t count, const std::vector<std::uint8_t>& colour) {
    if (count == 0) return;
    // row must hold count * colour.size() bytes. The source [0, n) never overlaps the destination,
    // which starts at done >= n; for count 5 the copies are 1, 2 and then 1 pixel.
    std::memcpy(row, colour.data(), colour.size());
    // Doubling copies: a handful of memcpy calls per row.
    for (std::size_t done = 1; done < count;) {
        const std::size_t n = std::min(done, count - done);
        std::memcpy(row + done * colour.size(), row, n * colour.size());
        done += n;
    }
}

// Rows [y0, y1) of the page drawn into canvas, whose row 0 is page row
// canvasTop and which already holds them in pf24RGB; with fill the rows start
// as the background, otherwise canvas already holds what the root's first
// children would have drawn.
void PaintRows(const LayeredDocument& document, const DrawNode& plan, std::size_t firstChild, const PixelRect& page,
               int y0, int y1, int canvasTop, bool fill, LayerImage& canvas) {
    const DrawSpace space = DocumentDrawSpace(document);
    const std::vector<std::uint8_t> background = ColourInSpace(document.Background, space);
    const Span64 window = SpanOf(page);
    RowPainter painter(document, space, window);
    const auto count = static_cast<std::size_t>(page.width);
    // Only a non-RGB space needs a separate row, which the painter fills in that space before
    // conversion into the canvas row.
    std::vector<std::uint8_t> spaceRow(space == DrawSpace::Rgb ? 0 : count * SpaceChannels(space));
    for (int y = y0; y < y1; ++y) {
        std::uint8_t* out = canvas.Row(y - canvasTop);
        std::uint8_t* row = space == DrawSpace::Rgb ? out : spaceRow.data();
        // The scratch row still holds the previous row, so it is always reset; an RGB row is reset
        // only with fill, since otherwise it already holds layer 0's pixels.
        if (fill || space != DrawSpace::Rgb) FillRow(row, count, background);
        painter.Paint(plan, firstChild, static_cast<std::int64_t>(page.y) + y, row);
        if (space != DrawSpace::Rgb) SpaceRowToBgr(row, page.width, space, out);
    }
}

// Layer 0 drawn onto the background-filled page gives back its own bytes when
// it fills the whole page opaquely: RGB, drawn first and normally at full
// opacity, every alpha byte 255, no mask or vector mask on it.
bool BaseIsThePicture(const LayeredDocument& document, const DrawNode& plan, const PixelRect& page) {
    if (plan.children.empty()) return false;
    const DrawNode& first = plan.children.front();
    if (first.kind != DrawNode::Kind::Layer || first.layer != 0 || first.mask || first.vector ||
        first.mode != BlendMode::Normal || first.opacity != kOpacityOne) {
        return false;
    }
    if (DocumentDrawSpace(document) != DrawSpace::Rgb) return false;
    const Layer& base = document.Layers(0);
    if (base.Image.Format() != PixelFormat::pf24RGB) return false;
    const Span64 span = LayerSpan(base);
    const Span64 whole = SpanOf(page);
    if (span.x0 != whole.x0 || span.y0 != whole.y0 || span.x1 != whole.x1 || span.y1 != whole.y1) return false;
    const AlphaChannel* alpha = base.Image.AlphaOrNull();
    // An alpha channel of another size than the layer is not read as describing it, so the base is
    // then drawn normally.
    if (alpha && (alpha->Width() != base.Width() || alpha->Height() != base.Height())) return false;
    // Full() spares the scan of every alpha byte.
    return !alpha || alpha->Full() ||
           std::all_of(alpha->Data().begin(), alpha->Data().end(), [](std::uint8_t a) { return a == 255; });
}

}  // namespace

PixelRect LayerRect(const Layer& layer) { return PixelRect{layer.PosX, layer.PosY, layer.Width(), layer.Height()}; }

PixelRect DocumentPage(const LayeredDocument& document) {
    const IOParams& params = document.Params();
    // Both sizes must be positive; otherwise the page is layer 0's rectangle.
    if (params.Width > 0 && params.Height > 0) return PixelRect{0, 0, params.Width, params.Height};
    return LayerRect(document.Layers(0));
}

LayerImage DrawLayers(const LayeredDocument& document, PixelRect* pageOut) {
    const PixelRect page = DocumentPage(document);
    if (pageOut) *pageOut = page;
    return DrawLayers(document, page);
}

LayerImage DrawLayers(const LayeredDocument& document, const PixelRect& page) {
    LayerImage canvas(page.width, page.height, PixelFormat::pf24RGB);
    DrawLayerRows(document, page, 0, page.height, canvas);
    return canvas;
}

LayerImage DrawLayers(const LayeredDocument& document, const PixelRect& page, int threads) {
    LayerImage canvas(page.width, page.height, PixelFormat::pf24RGB);
    // An empty canvas returns before the plan is built.
    if (canvas.IsEmpty()) return canvas;
    const DrawNode plan = BuildDrawPlan(document);
    // No more bands than rows, so each band gets at least one. For height 10 and 4 threads the
    // bands are rows [0,2), [2,5), [5,7) and [7,10).
    const int bands = std::clamp(threads, 1, page.height);
    // Bands of rows in parallel: each painter reads the document and writes its own rows only.
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(bands));
    const auto band = [&](int b) {
        try {
            // The product is taken in 64 bits so that height * b cannot overflow int.
            const int y0 = static_cast<int>(static_cast<std::int64_t>(page.height) * b / bands);
            const int y1 = static_cast<int>(static_cast<std::int64_t>(page.height) * (b + 1) / bands);
            PaintRows(document, plan, 0, page, y0, y1, 0, true, canvas);
        } catch (...) {
            // Each band keeps its own exception, since one escaping a thread's function would end
            // the program.
            failures[static_cast<std::size_t>(b)] = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    // Reserved first: a failed growth would destroy threads still running.
    helpers.reserve(static_cast<std::size_t>(bands));
    // Declared outside the loop: after a failed start, b is the first band no thread took.
    int b = 1;
    try {
        for (; b < bands; ++b) helpers.emplace_back(band, b);
    } catch (const std::system_error&) {
        // Fewer threads than asked: the remaining bands are drawn here.
    }
    // Band 0 is always drawn on the calling thread.
    band(0);
    for (int rest = b; rest < bands; ++rest) band(rest);
    // Every helper is joined before any failure is raised, so no thread still writes the canvas
    // when it is dropped.
    for (std::thread& helper : helpers) helper.join();
    for (const std::exception_ptr& failure : failures) {
        // Only the failure of the lowest-numbered band is raised; the others are dropped.
        if (failure) std::rethrow_exception(failure);
    }
    return canvas;
}

LayerImage DrawLayersTakingBase(LayeredDocument& document, const PixelRect& page) {
    PageFlattening flattening(document, page);
    flattening.DrawRows(0, page.height);
    return flattening.TakeCanvas();
}

PageFlattening::PageFlattening(LayeredDocument& document, const PixelRect& page)
    : document_(document), page_(page), plan_(BuildDrawPlan(document)) {
    // Otherwise the canvas is a fresh picture, firstChild_ stays 0 and rows are filled with the
    // background.
    if (!BaseIsThePicture(document, plan_, page)) {
        canvas_.Allocate(page.width, page.height, PixelFormat::pf24RGB);
        return;
    }
    canvas_ = std::move(document.Layers(0).Image);
    // The moved-from image is cleared so that layer 0 is left in a known empty state.
    document.Layers(0).Image.Clear();
    // The picture is plain RGB: layer 0's alpha was all opaque and its palette is not carried
    // over.
    canvas_.RemoveAlpha();
    canvas_.GetPalette() = Palette{};
    // Layer 0 is the plan's first child, already drawn, and its rows must not be overwritten by
    // the background.
    firstChild_ = 1;
    fill_ = false;
}

void PageFlattening::DrawRows(int y0, int y1) {
    y0 = std::clamp(y0, 0, page_.height);
    // y1 is kept at or above y0, so DrawRows(-5, 3) draws rows [0, 3) and a reversed range draws
    // nothing.
    y1 = std::clamp(y1, y0, page_.height);
    if (y0 == y1 || canvas_.IsEmpty()) return;
    PaintRows(document_, plan_, firstChild_, page_, y0, y1, 0, fill_, canvas_);
}

void DrawLayerRows(const LayeredDocument& document, const PixelRect& page, int y0, int y1, LayerImage& strip) {
    DrawLayerRows(document, BuildDrawPlan(document), page, y0, y1, strip);
}

void DrawLayerRows(const LayeredDocument& document, const DrawNode& plan, const PixelRect& page, int y0, int y1,
                   LayerImage& strip) {
    // A reversed range gives a zero-row strip.
    const int rows = std::max(0, y1 - y0);
    // A strip of the right shape keeps its buffer, so a caller can reuse one strip across calls.
    if (strip.Width() != page.width || strip.Height() != rows || strip.Format() != PixelFormat::pf24RGB) {
        strip.Allocate(page.width, rows, PixelFormat::pf24RGB);
    }
    if (strip.IsEmpty()) return;
    // canvasTop y0 puts page row y on strip row y - y0.
    PaintRows(document, plan, 0, page, y0, y0 + rows, y0, true, strip);
}

}  // namespace pfg
