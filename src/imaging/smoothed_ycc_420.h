#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace pfg {

// The Y, Cb and Cr planes of a blue-green-red picture for a 4:2:0 JPEG with
// input smoothing, made the way libjpeg's own colour conversion and smoothing
// downsampler make them: same integer formulas, same edges (every neighbour
// outside the picture is the nearest pixel inside it). libjpeg does this
// smoothing in plain C, about two thirds of a preview's encoding; here the
// loops vectorise, and the encoder takes the planes as raw data.
class SmoothedYcc420 {
public:
    // Row y of the picture (0 <= y < heightPx), widthPx pixels of 3 bytes.
    using PictureRow = std::function<const std::uint8_t*(int y)>;

    // smoothing is libjpeg's smoothing_factor, 1 to 100. lumaCols and
    // chromaCols are the samples per plane row the encoder reads (its
    // components' width_in_blocks times 8).
    SmoothedYcc420(int widthPx, int heightPx, int smoothing, int lumaCols, int chromaCols, PictureRow row);

    // The rows of iMCU row k: luma rows 16 k to 16 k + 15 into y[0..16),
    // chroma rows 8 k to 8 k + 7 into cb[0..8) and cr[0..8). Rows below the
    // picture repeat its last row, as the encoder pads them.
    void MakeRows(int k, std::uint8_t* const* y, std::uint8_t* const* cb, std::uint8_t* const* cr);

    // The last picture row MakeRows(k) reads, plus one: what must be drawn first.
    int RowsNeeded(int k) const;

private:
    // One picture row in Y, Cb and Cr, kept for the iMCU rows that share it;
    // each plane has one sample before column 0 and runs past the widest
    // plane, the edges repeating the nearest pixel.
    struct Converted {
        int y = -1;
        std::vector<std::uint8_t> plane[3];
    };
    const Converted& Row(int y);
    void SmoothLuma(int y, std::uint8_t* out);
    void SmoothChroma(int g, int c, std::uint8_t* out);

    int width_;
    int height_;
    int lumaCols_;
    int chromaCols_;
    int paddedCols_;
    std::int32_t lumaMember_, lumaNeighbour_;
    std::int32_t chromaMember_, chromaNeighbour_;
    PictureRow row_;
    std::array<Converted, 32> ring_;
    std::vector<std::uint16_t> sumA_, sumB_;
};

}  // namespace pfg
