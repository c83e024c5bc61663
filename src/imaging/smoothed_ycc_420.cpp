#include "imaging/smoothed_ycc_420.h"

#include <algorithm>

#include "imaging/vector_clones.h"

namespace pfg {

namespace {

// libjpeg's RGB to YCbCr in 16-bit fixed point: FIX(0.29900) and the rest,
// with its rounding (one half for Y, one half less one for Cb and Cr).
constexpr std::int32_t kHalf = 1 << 15;
constexpr std::int32_t kChromaBase = (128 << 16) + kHalf - 1;

PFG_VECTOR_CLONES void ConvertRow(const std::uint8_t* bgr, int width, std::uint8_t* y, std::uint8_t* cb,
                                  std::uint8_t* cr) {
    for (int x = 0; x < width; ++x) {
        const std::int32_t b = bgr[3 * x];
        const std::int32_t g = bgr[3 * x + 1];
        const std::int32_t r = bgr[3 * x + 2];
        y[x] = static_cast<std::uint8_t>((19595 * r + 38470 * g + 7471 * b + kHalf) >> 16);
        cb[x] = static_cast<std::uint8_t>((-11059 * r - 21709 * g + 32768 * b + kChromaBase) >> 16);
        cr[x] = static_cast<std::uint8_t>((32768 * r - 27439 * g - 5329 * b + kChromaBase) >> 16);
    }
}

// Column sums of three rows (luma) or of two pairs of rows (chroma), over the
// padded columns.
PFG_VECTOR_CLONES void AddRows(const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* c, int count,
                               std::uint16_t* out) {
    for (int x = 0; x < count; ++x) out[x] = static_cast<std::uint16_t>(a[x] + b[x] + c[x]);
}

PFG_VECTOR_CLONES void AddTwoRows(const std::uint8_t* a, const std::uint8_t* b, int count, std::uint16_t* out) {
    for (int x = 0; x < count; ++x) out[x] = static_cast<std::uint16_t>(a[x] + b[x]);
}

// Each sample weighs member against the eight around it: sum9 holds the
// column sums from column -1, centre the row itself from column -1.
PFG_VECTOR_CLONES void LumaRow(const std::uint16_t* sums, const std::uint8_t* centre, int count, std::int32_t member,
                               std::int32_t neighbour, std::uint8_t* out) {
    for (int x = 0; x < count; ++x) {
        const std::int32_t c = centre[x + 1];
        const std::int32_t around = sums[x] + sums[x + 1] + sums[x + 2] - c;
        out[x] = static_cast<std::uint8_t>((c * member + around * neighbour + kHalf) >> 16);
    }
}

// Each sample is the four pixels it covers against the twelve around them:
// inner holds the sums of its two rows, outer those of the rows above and
// below, both from column -1.
PFG_VECTOR_CLONES void ChromaRow(const std::uint16_t* inner, const std::uint16_t* outer, int count,
                                 std::int32_t member, std::int32_t neighbour, std::uint8_t* out) {
    for (int x = 0; x < count; ++x) {
        const int i = 2 * x + 1;  // column 2 x
        const std::int32_t members = inner[i] + inner[i + 1];
        const std::int32_t edges = outer[i] + outer[i + 1] + inner[i - 1] + inner[i + 2];
        const std::int32_t corners = outer[i - 1] + outer[i + 2];
        out[x] = static_cast<std::uint8_t>((members * member + (2 * edges + corners) * neighbour + kHalf) >> 16);
    }
}

}  // namespace

SmoothedYcc420::SmoothedYcc420(int widthPx, int heightPx, int smoothing, int lumaCols, int chromaCols,
                               PictureRow row)
    : width_(widthPx),
      height_(heightPx),
      lumaCols_(lumaCols),
      chromaCols_(chromaCols),
      // Column -1, the widest plane, and the column past it.
      paddedCols_(std::max(lumaCols, 2 * chromaCols) + 2),
      // libjpeg's scaled weights: 1 - 8 SF and SF for a full-size plane,
      // (1 - 5 SF) / 4 and SF / 4 for a halved one, SF = smoothing / 1024.
      lumaMember_(65536 - smoothing * 512),
      lumaNeighbour_(smoothing * 64),
      chromaMember_(16384 - smoothing * 80),
      chromaNeighbour_(smoothing * 16),
      row_(std::move(row)),
      sumA_(static_cast<std::size_t>(paddedCols_)),
      sumB_(static_cast<std::size_t>(paddedCols_)) {}

int SmoothedYcc420::RowsNeeded(int k) const { return std::min(height_, 16 * k + 17); }

const SmoothedYcc420::Converted& SmoothedYcc420::Row(int y) {
    y = std::clamp(y, 0, height_ - 1);
    Converted& slot = ring_[static_cast<std::size_t>(y) % ring_.size()];
    if (slot.y == y) return slot;
    const auto cols = static_cast<std::size_t>(paddedCols_);
    for (auto& plane : slot.plane) plane.resize(cols);
    ConvertRow(row_(y), width_, slot.plane[0].data() + 1, slot.plane[1].data() + 1, slot.plane[2].data() + 1);
    for (auto& plane : slot.plane) {
        plane[0] = plane[1];
        std::fill(plane.begin() + 1 + width_, plane.end(), plane[static_cast<std::size_t>(width_)]);
    }
    slot.y = y;
    return slot;
}

void SmoothedYcc420::SmoothLuma(int y, std::uint8_t* out) {
    const std::uint8_t* above = Row(y - 1).plane[0].data();
    const std::uint8_t* below = Row(y + 1).plane[0].data();
    const std::uint8_t* centre = Row(y).plane[0].data();
    AddRows(above, centre, below, lumaCols_ + 2, sumA_.data());
    LumaRow(sumA_.data(), centre, lumaCols_, lumaMember_, lumaNeighbour_, out);
}

void SmoothedYcc420::SmoothChroma(int g, int c, std::uint8_t* out) {
    const int count = 2 * chromaCols_ + 2;
    AddTwoRows(Row(2 * g).plane[c].data(), Row(2 * g + 1).plane[c].data(), count, sumA_.data());
    AddTwoRows(Row(2 * g - 1).plane[c].data(), Row(2 * g + 2).plane[c].data(), count, sumB_.data());
    ChromaRow(sumA_.data(), sumB_.data(), chromaCols_, chromaMember_, chromaNeighbour_, out);
}

void SmoothedYcc420::MakeRows(int k, std::uint8_t* const* y, std::uint8_t* const* cb, std::uint8_t* const* cr) {
    for (int r = 0; r < 16; ++r) SmoothLuma(16 * k + r, y[r]);
    for (int r = 0; r < 8; ++r) {
        SmoothChroma(8 * k + r, 1, cb[r]);
        SmoothChroma(8 * k + r, 2, cr[r]);
    }
}

}  // namespace pfg
