#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/blend_mode.h"

namespace pfg {

// A row of a folder or clipping unit blended on its own before it meets what
// lies below: colour 0..1 per channel (not premultiplied) and alpha 0..1.
struct FloatRow {
    std::vector<float> colour;
    std::vector<float> alpha;
    void Clear(std::size_t count, int channels) {
        colour.assign(count * static_cast<std::size_t>(channels), 0.0f);
        alpha.assign(count, 0.0f);
    }
};

// The source of one composition: count pixels of n channels with a weight
// each, either bytes with a coverage byte (a layer row) or a FloatRow.
struct ByteSource {
    const std::uint8_t* pixels;
    const std::uint8_t* coverage;
};
struct FloatSource {
    const float* colour;
    const float* alpha;
};

// Normal mode onto an opaque row: dst + (src - dst) x coverage x opacity,
// opacity in 1/65536 steps, exact integer arithmetic.
void ComposeNormalRow(ByteSource src, std::size_t count, int channels, std::int64_t opacity, std::uint8_t* dst);

// A blend mode onto an opaque row of bytes.
void ComposeBlendRow(ByteSource src, std::size_t count, int channels, std::int64_t opacity, BlendMode mode,
                     std::uint8_t* dst);
void ComposeBlendRow(FloatSource src, std::size_t count, int channels, std::int64_t opacity, BlendMode mode,
                     std::uint8_t* dst);

// Onto a row with transparency. atop keeps the destination's alpha: what a
// clipped layer does to its base.
void ComposeOntoFloat(ByteSource src, std::size_t count, int channels, std::int64_t opacity, BlendMode mode,
                      bool atop, float* colour, float* alpha);
void ComposeOntoFloat(FloatSource src, std::size_t count, int channels, std::int64_t opacity, BlendMode mode,
                      bool atop, float* colour, float* alpha);

// dst becomes before + (dst - before) x opacity: a pass-through folder's opacity.
void FadeRow(const std::uint8_t* before, std::size_t bytes, std::int64_t opacity, std::uint8_t* dst);
void FadeRow(FloatSource before, std::size_t count, int channels, std::int64_t opacity, float* colour, float* alpha);

}  // namespace pfg
