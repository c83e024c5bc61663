/*
 * Turns one row of one channel of a layer image, or one row of a transparency plane, into the
 * bytes the PSD writer packs, after checking the destination size and row bounds. Colour rows
 * gather every stride-th sample from interleaved pixels, with a dedicated loop for three-byte
 * pixels, and 16-bit samples are split high byte first. Transparency rows are copied, or each byte
 * is doubled at depth 16.
 */
#include "psd/psd_source_rows.h"

#include <cstring>
#include <string>

#include "imaging/vector_clones.h"
#include "io/error.h"

namespace pfg {

namespace {

// The caller sizes out from PsdColorRowBytes or PsdAlphaRowBytes, so a mismatch is an internal
// error rather than bad input.
void CheckRow(std::size_t want, std::size_t got, const char* what) {
    if (want != got) {
        throw Error(ErrorKind::Internal, std::string(what) + " row needs " + std::to_string(want) +
                                             " bytes, buffer has " + std::to_string(got));
    }
}

// The stride is a template argument so that the compiler can unroll the gather.
template <int kStride>
void CopySamples8(const std::uint8_t* row, int widthPx, int offset, std::span<std::uint8_t> out) {
    const std::uint8_t* in = row + offset;
    std::uint8_t* to = out.data();
    // With kStride 4 and offset 2 this reads bytes 2, 6, 10 and so on, the third sample of each
    // CMYK pixel.
    for (std::size_t x = 0, w = static_cast<std::size_t>(widthPx); x < w; ++x) to[x] = in[x * kStride];
}

// Every third byte: one channel of a pf24RGB row, the writer's busiest loop.
PFG_VECTOR_CLONES void GatherThirds(const std::uint8_t* in, std::size_t count, std::uint8_t* out) {
    for (std::size_t x = 0; x < count; ++x) out[x] = in[3 * x];
}

template <>
void CopySamples8<3>(const std::uint8_t* row, int widthPx, int offset, std::span<std::uint8_t> out) {
    GatherThirds(row + offset, static_cast<std::size_t>(widthPx), out.data());
}

// stride and sample count 16-bit samples, so the byte offset is doubled: for pf48RGB, x 1 and
// sample 0 read bytes 6 and 7. memcpy reads the native value with no alignment requirement.
void CopySamples16(const std::uint8_t* row, int widthPx, int stride, int sample, std::span<std::uint8_t> out) {
    for (int x = 0; x < widthPx; ++x) {
        std::uint16_t v;
        std::memcpy(&v, row + (static_cast<std::size_t>(x) * stride + sample) * 2, 2);
        out[static_cast<std::size_t>(x) * 2] = static_cast<std::uint8_t>(v >> 8);
        out[static_cast<std::size_t>(x) * 2 + 1] = static_cast<std::uint8_t>(v);
    }
}

}  // namespace

std::size_t PsdColorRowBytes(const LayerImage& image) {
    // The 64-bit product keeps width times bits from overflowing; a width of 10 at 1 bit gives (10
    // + 7) / 8 = 2 bytes.
    const std::uint64_t bits = static_cast<std::uint64_t>(image.Width()) * BitsPerChannel(image.Format());
    return static_cast<std::size_t>((bits + 7) / 8);
}

std::size_t PsdAlphaRowBytes(int widthPx, int depth) {
    return static_cast<std::size_t>(widthPx) * (depth == 16 ? 2 : 1);
}

void PsdBuildColorRow(const LayerImage& image, int channel, int y, std::span<std::uint8_t> out) {
    CheckRow(PsdColorRowBytes(image), out.size(), "colour");
    if (channel < 0 || channel >= ChannelCount(image.Format()) || y < 0 || y >= image.Height()) {
        throw Error(ErrorKind::Internal, "channel " + std::to_string(channel) + " row " + std::to_string(y) +
                                             " is outside the image");
    }
    const int w = image.Width();
    if (w == 0) return;  // a row of no pixels has no storage to point into
    const std::uint8_t* row = image.Row(y);
    switch (image.Format()) {
        case PixelFormat::pf1g:
            // Inverts whole bytes, padding bits of the last byte included, because out holds
            // exactly the packed row.
            for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(~row[i]);
            return;
        case PixelFormat::pf8p:
        case PixelFormat::pf8g: CopySamples8<1>(row, w, 0, out); return;
        // ChannelAt picks the byte of the requested channel within each pixel.
        case PixelFormat::pf24RGB: CopySamples8<3>(row, w, ChannelAt(image.Format(), channel), out); return;
        case PixelFormat::pfCMYK: CopySamples8<4>(row, w, channel, out); return;
        case PixelFormat::pfCIELab:
            CopySamples8<3>(row, w, channel, out);
            if (channel > 0) {
                // Unsigned wraparound does the shift: 0 becomes 128, and the byte 0x80 (signed
                // −128) becomes 0.
                for (auto& b : out) b = static_cast<std::uint8_t>(b + 128);
            }
            return;
        // A single 16-bit channel: stride 1, sample 0.
        case PixelFormat::pf16g: CopySamples16(row, w, 1, 0, out); return;
        case PixelFormat::pf48RGB: CopySamples16(row, w, 3, ChannelAt(image.Format(), channel), out); return;
    }
}

void PsdBuildAlphaRow(const AlphaChannel& alpha, int y, int depth, std::span<std::uint8_t> out) {
    CheckRow(PsdAlphaRowBytes(alpha.Width(), depth), out.size(), "transparency");
    if (y < 0 || y >= alpha.Height()) {
        throw Error(ErrorKind::Internal, "transparency row " + std::to_string(y) + " is outside the plane");
    }
    if (out.empty()) return;  // a zero-width plane has no storage to copy from
    const std::uint8_t* row = alpha.Row(y);
    if (depth != 16) {
        std::memcpy(out.data(), row, out.size());
        return;
    }
    for (int x = 0; x < alpha.Width(); ++x) {
        // Writing v into both bytes makes the big-endian sample v × 257, so 0xFF becomes 0xFFFF
        // and 0x80 becomes 0x8080.
        out[static_cast<std::size_t>(x) * 2] = row[x];
        out[static_cast<std::size_t>(x) * 2 + 1] = row[x];
    }
}

}  // namespace pfg
