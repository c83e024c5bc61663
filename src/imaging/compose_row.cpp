/*
 * Composes one row of source pixels onto a destination, which is either opaque bytes or a float
 * row with alpha. Normal mode onto bytes uses exact integer weights: coverage times opacity units
 * over 255 x kOpacityOne. The other modes scale to 0..1 floats and call BlendChannel per channel
 * through MixOpaque or MixAlpha. FadeRow pulls a result back toward a copy of the row taken before
 * it, by the folder's opacity.
 */
#include "imaging/compose_row.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "imaging/draw_plan.h"

namespace pfg {
namespace {

// D = 255 x 65536. The weight w is a coverage byte times opacity units, and it reaches D only at
// coverage 255 with full opacity.
constexpr std::int64_t kDenominator = 255 * kOpacityOne;
constexpr std::uint32_t kDenominator32 = static_cast<std::uint32_t>(kDenominator);
static_assert(255ull * kDenominator + kDenominator / 2 < (1ull << 32), "composition sums must fit 32 bits");
constexpr float kByte = 1.0f / 255.0f;
constexpr float kUnit = 1.0f / static_cast<float>(kOpacityOne);

// (dst × (D − w) + src × w + D/2) ÷ D with w = D is src exactly: fully
// covered pixels of an opaque layer are copied, which is most of a page.
template <int N>
void NormalRow(ByteSource src, std::size_t count, std::int64_t opacity, std::uint8_t* dst) {
    // i advances inside the body, either past a run of copied pixels or by one pixel.
    for (std::size_t i = 0; i < count;) {
        const std::int64_t w = src.coverage[i] * opacity;
        // Once w == D the opacity is full, so the run only needs coverage to stay 255. For
        // example, coverage 255, 255, 128 copies two pixels and blends the third.
        if (w == kDenominator) {
            std::size_t end = i + 1;
            while (end < count && src.coverage[end] == 255) ++end;
            std::memcpy(dst + N * i, src.pixels + N * i, N * (end - i));
            i = end;
            continue;
        }
        // A weight of zero, from zero coverage or zero opacity, leaves the pixel as it is.
        if (w != 0) {
            // Both products together stay within 255 x D and the sum below
            // 255.5 x D < 2^32, so 32-bit arithmetic gives the same quotient.
            const auto w32 = static_cast<std::uint32_t>(w);
            for (std::size_t c = 0; c < N; ++c) {
                std::uint8_t& d = dst[N * i + c];
                // Example: d = 100, src = 200, coverage 128 at full opacity. (100 x 127 + 200 x
                // 128) / 255 = 150.2, which rounds to 150.
                const std::uint32_t n = d * (kDenominator32 - w32) + src.pixels[N * i + c] * w32 + kDenominator32 / 2;
                d = static_cast<std::uint8_t>(n / kDenominator32);
            }
        }
        ++i;
    }
}

// Clamping before rounding keeps blend results that drift slightly outside 0..1 within 0..255.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// One pixel onto an opaque one: cb = as x B(cb, cs) + (1 - as) x cb.
void MixOpaque(const float* cs, float as, BlendMode mode, int n, std::uint8_t* dst) {
    for (int c = 0; c < n; ++c) {
        const float cb = dst[c] * kByte;
        dst[c] = ToByte(as * BlendChannel(mode, cb, cs[c]) + (1 - as) * cb);
    }
}

// One pixel onto one with alpha, by the usual compositing of a separable blend:
// where the backdrop is transparent the source shows unblended.
void MixAlpha(const float* cs, float as, BlendMode mode, bool atop, int n, float* cb, float& ab) {
    // atop keeps the base's alpha. Otherwise the source-over alpha applies, for example as 0.5
    // over ab 0.5 gives 0.75.
    const float ao = atop ? ab : as + ab * (1 - as);
    // When both alphas are zero there is nothing to colour, and the division below would be by
    // zero.
    if (ao <= 0) {
        ab = 0;
        return;
    }
    for (int c = 0; c < n; ++c) {
        // The plain source is weighted by how transparent the backdrop is, and the blended value
        // by how opaque it is.
        const float mixed = (1 - ab) * cs[c] + ab * BlendChannel(mode, cb[c], cs[c]);
        // The non-atop result divides by ao so that the stored colour stays non-premultiplied.
        cb[c] = atop ? as * mixed + (1 - as) * cb[c] : (as * mixed + (1 - as) * ab * cb[c]) / ao;
    }
    ab = ao;
}

}  // namespace

// Any channel count other than 4 runs the three-channel version.
void ComposeNormalRow(ByteSource src, std::size_t count, int channels, std::int64_t opacity, std::uint8_t* dst) {
    if (channels == 4) {
        NormalRow<4>(src, count, opacity, dst);
    } else {
        NormalRow<3>(src, count, opacity, dst);
    }
}

void ComposeBlendRow(ByteSource src, std::size_t count, int channels, std::int64_t opacity, BlendMode mode,
                     std::uint8_t* dst) {
    // Folds the opacity units and the coverage byte's 1/255 into one factor, so coverage x weight
    // is the source alpha in 0..1.
    const float weight = static_cast<float>(opacity) * kUnit * kByte;
    float cs[4];
    for (std::size_t i = 0; i < count; ++i) {
        if (src.coverage[i] == 0) continue;
        for (int c = 0; c < channels; ++c) cs[c] = src.pixels[i * channels + c] * kByte;
        MixOpaque(cs, src.coverage[i] * weight, mode, channels, dst + i * channels);
    }
}

void ComposeBlendRow(FloatSource src, std::size_t count, int channels, std::int64_t opacity, BlendMode mode,
                     std::uint8_t* dst) {
    // Float alpha is already 0..1, so only the opacity scale applies.
    const float weight = static_cast<float>(opacity) * kUnit;
    for (std::size_t i = 0; i < count; ++i) {
        if (src.alpha[i] <= 0) continue;
        MixOpaque(src.colour + i * channels, src.alpha[i] * weight, mode, channels, dst + i * channels);
    }
}

void ComposeOntoFloat(ByteSource src, std::size_t count, int channels, std::int64_t opacity, BlendMode mode,
                      bool atop, float* colour, float* alpha) {
    // The weight is built the same way as for bytes onto bytes; each pixel's colour and alpha are
    // then updated in place.
    const float weight = static_cast<float>(opacity) * kUnit * kByte;
    float cs[4];
    for (std::size_t i = 0; i < count; ++i) {
        if (src.coverage[i] == 0) continue;
        for (int c = 0; c < channels; ++c) cs[c] = src.pixels[i * channels + c] * kByte;
        MixAlpha(cs, src.coverage[i] * weight, mode, atop, channels, colour + i * channels, alpha[i]);
    }
}

void ComposeOntoFloat(FloatSource src, std::size_t count, int channels, std::int64_t opacity, BlendMode mode,
                      bool atop, float* colour, float* alpha) {
    const float weight = static_cast<float>(opacity) * kUnit;
    for (std::size_t i = 0; i < count; ++i) {
        if (src.alpha[i] <= 0) continue;
        MixAlpha(src.colour + i * channels, src.alpha[i] * weight, mode, atop, channels, colour + i * channels,
                 alpha[i]);
    }
}

void FadeRow(const std::uint8_t* before, std::size_t bytes, std::int64_t opacity, std::uint8_t* dst) {
    // opacity x 255 puts the fade on NormalRow's D scale. Full opacity keeps dst exactly, and zero
    // restores before.
    const auto w = static_cast<std::uint32_t>(opacity * 255);
    for (std::size_t i = 0; i < bytes; ++i) {
        const std::uint32_t n = before[i] * (kDenominator32 - w) + dst[i] * w + kDenominator32 / 2;
        dst[i] = static_cast<std::uint8_t>(n / kDenominator32);
    }
}

void FadeRow(FloatSource before, std::size_t count, int channels, std::int64_t opacity, float* colour, float* alpha) {
    // o is the opacity as a fraction of 1.
    const float o = static_cast<float>(opacity) * kUnit;
    for (std::size_t i = 0; i < count; ++i) {
        const float a0 = before.alpha[i];
        // Alpha moves linearly from before toward the current value. For example, 0 before, 1 now
        // and o = 0.5 give 0.5.
        const float a = a0 + (alpha[i] - a0) * o;
        for (int c = 0; c < channels; ++c) {
            // Premultiplied, so that a transparent pixel's colour does not bleed in.
            const float p0 = before.colour[i * channels + c] * a0;
            const float p = p0 + (colour[i * channels + c] * alpha[i] - p0) * o;
            // A pixel whose alpha ends at zero gets colour 0 instead of a division by zero.
            colour[i * channels + c] = a > 0 ? p / a : 0;
        }
        alpha[i] = a;
    }
}

}  // namespace pfg
