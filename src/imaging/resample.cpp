/*
 * Resizes a LayerImage with unsigned 8-bit channels, along with its transparency plane if it has
 * one, by nearest-neighbour or cubic B-spline sampling. ResampleImage describes the colour pixels
 * and the alpha plane as Plane views of raw bytes, so NearestPlane and CubicPlane treat both
 * alike. The source indices or weighted taps for each axis come from NearestSources or
 * AxisWeights; they are computed once and shared by both planes. The result is built in a new
 * image that replaces the original only at the end.
 */
#include "imaging/resample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/resample_weights.h"
#include "io/error.h"

namespace pfg {
namespace {

// One plane of interleaved unsigned 8-bit channels: the colour pixels or the alpha plane.
struct Plane {
    const std::uint8_t* data;
    // Rows are stepped by rowBytes rather than by width times channels.
    std::size_t rowBytes;
    int channels;
};

struct MutablePlane {
    std::uint8_t* data;
    std::size_t rowBytes;
    int channels;
};

// Output pixel (x, y) is source pixel (columns[x], rows[y]), copied whole; NearestSources already
// holds each index below the source size.
void NearestPlane(const Plane& src, const MutablePlane& dst, const std::vector<int>& columns,
                  const std::vector<int>& rows) {
    const int channels = src.channels;
    for (std::size_t y = 0; y < rows.size(); ++y) {
        const std::uint8_t* in = src.data + static_cast<std::size_t>(rows[y]) * src.rowBytes;
        std::uint8_t* out = dst.data + y * dst.rowBytes;
        for (std::size_t x = 0; x < columns.size(); ++x) {
            const std::uint8_t* p = in + static_cast<std::size_t>(columns[x]) * channels;
            for (int c = 0; c < channels; ++c) out[x * channels + c] = p[c];
        }
    }
}

// Sums are samples times weights scaled by 256, so dividing by the weight sum gives a byte again.
// Taps 64, 128, 64 on samples 100, 200, 100 sum to 38400, and 38400/256 = 150. A zero weight sum
// divides by 256 instead of by zero.
std::uint8_t Normalised(std::int64_t sum, std::int64_t weightSum) {
    const std::int64_t v = sum / (weightSum == 0 ? 256 : weightSum);
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 0, 255));
}

// Along rows into the 8-bit intermediate of destination width and source height,
// then along columns, as the filter is separable.
void CubicPlane(const Plane& src, int srcHeight, const MutablePlane& dst, const AxisWeights& horizontal,
                const AxisWeights& vertical) {
    const int channels = src.channels;
    const std::size_t dstWidth = horizontal.Size();
    const std::size_t interRowBytes = dstWidth * static_cast<std::size_t>(channels);
    // The intermediate holds every source row at the destination width; 4000 rows of 500 RGB
    // pixels take 6,000,000 bytes.
    std::vector<std::uint8_t> intermediate(interRowBytes * static_cast<std::size_t>(srcHeight));
    std::vector<std::int64_t> sums(static_cast<std::size_t>(channels));
    for (int y = 0; y < srcHeight; ++y) {
        const std::uint8_t* in = src.data + static_cast<std::size_t>(y) * src.rowBytes;
        std::uint8_t* out = intermediate.data() + static_cast<std::size_t>(y) * interRowBytes;
        for (std::size_t x = 0; x < dstWidth; ++x) {
            std::fill(sums.begin(), sums.end(), 0);
            for (const AxisTap& tap : horizontal.Taps(x)) {
                const std::uint8_t* p = in + static_cast<std::size_t>(tap.source) * channels;
                for (int c = 0; c < channels; ++c) sums[static_cast<std::size_t>(c)] += tap.weight * p[c];
            }
            for (int c = 0; c < channels; ++c) {
                // The horizontal result is cut to a byte before the vertical pass reads it.
                out[x * channels + c] = Normalised(sums[static_cast<std::size_t>(c)], horizontal.WeightSum(x));
            }
        }
    }
    std::vector<std::int64_t> rowSums(interRowBytes);
    for (std::size_t y = 0; y < vertical.Size(); ++y) {
        std::fill(rowSums.begin(), rowSums.end(), 0);
        for (const AxisTap& tap : vertical.Taps(y)) {
            const std::uint8_t* in = intermediate.data() + static_cast<std::size_t>(tap.source) * interRowBytes;
            // Each vertical tap adds a whole intermediate row at once, since every byte in that
            // row shares the tap's weight.
            for (std::size_t i = 0; i < interRowBytes; ++i) rowSums[i] += tap.weight * in[i];
        }
        std::uint8_t* out = dst.data + y * dst.rowBytes;
        for (std::size_t i = 0; i < interRowBytes; ++i) out[i] = Normalised(rowSums[i], vertical.WeightSum(y));
    }
}

// Only formats whose channels are unsigned bytes are accepted. The count sets how many bytes make
// one pixel in the sampling loops.
int ChannelsOf(PixelFormat format) {
    switch (format) {
        case PixelFormat::pf8g: return 1;
        case PixelFormat::pf24RGB: return 3;
        case PixelFormat::pfCMYK: return 4;
        default:
            throw Error(ErrorKind::Unsupported, "resampling needs 8-bit unsigned channels; " +
                                                    std::string(PixelFormatName(format)) + " has none");
    }
}

}  // namespace

void ResampleImage(LayerImage& image, int widthPx, int heightPx, ResampleFilter filter) {
    if (widthPx < 1 || heightPx < 1) {
        throw Error(ErrorKind::Limit, "cannot resample to " + std::to_string(widthPx) + "x" + std::to_string(heightPx) +
                                          " pixels: both sides must be at least 1");
    }
    // The size check comes before the format check, so an image already at the requested size
    // returns unchanged even in a format that resampling refuses.
    if (image.Width() == widthPx && image.Height() == heightPx) return;
    if (image.IsEmpty()) {
        throw Error(ErrorKind::Format,
                    "cannot resample an empty image to " + std::to_string(widthPx) + "x" + std::to_string(heightPx));
    }
    const int channels = ChannelsOf(image.Format());
    LayerImage out(widthPx, heightPx, image.Format());
    std::unique_ptr<AlphaChannel> alphaOut;
    const AlphaChannel* alpha = image.AlphaOrNull();
    if (alpha) {
        // The new plane copies the source's Full flag. Both filters keep an all-255 plane at 255,
        // since a weighted average of 255s divides back to exactly 255.
        alphaOut = std::make_unique<AlphaChannel>(widthPx, heightPx, 0);
        alphaOut->SetFull(alpha->Full());
    }
    const Plane colour{image.Pixels().data(), image.RowBytes(), channels};
    const MutablePlane colourOut{out.Pixels().data(), out.RowBytes(), channels};
    if (filter == ResampleFilter::NearestNeighbour) {
        const std::vector<int> columns = NearestSources(image.Width(), widthPx);
        const std::vector<int> rows = NearestSources(image.Height(), heightPx);
        NearestPlane(colour, colourOut, columns, rows);
        if (alpha) {
            // The alpha plane is one channel with rows Width() bytes apart, and it reuses the
            // colour plane's columns and rows.
            NearestPlane({alpha->Data().data(), static_cast<std::size_t>(alpha->Width()), 1},
                         {alphaOut->Data().data(), static_cast<std::size_t>(widthPx), 1}, columns, rows);
        }
    } else {
        // The weights are built once per axis and used for both planes.
        const AxisWeights horizontal(image.Width(), widthPx);
        const AxisWeights vertical(image.Height(), heightPx);
        CubicPlane(colour, image.Height(), colourOut, horizontal, vertical);
        if (alpha) {
            CubicPlane({alpha->Data().data(), static_cast<std::size_t>(alpha->Width()), 1}, image.Height(),
                       {alphaOut->Data().data(), static_cast<std::size_t>(widthPx), 1}, horizontal, vertical);
        }
    }
    if (alphaOut) out.SetAlpha(std::move(alphaOut));
    // Until this assignment, image is untouched, so a throw at any earlier step leaves it as it
    // was.
    image = std::move(out);
}

}  // namespace pfg
