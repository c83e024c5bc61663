#pragma once

#include <cstdint>

namespace pfg {

// Bounds on what a PSD may ask the reader to allocate or walk. Every size read
// from a file is checked against these before any buffer is made, so a damaged
// or hostile file fails with an error instead of exhausting memory. Fuzz
// targets and tests pass tighter values.
struct PsdLimits {
    // The format's own ceilings: Photoshop refuses PSD canvases beyond 30 000
    // pixels a side and PSB (large document format) beyond 300 000.
    std::uint32_t maxDimensionV1 = 30000;
    std::uint32_t maxDimensionV2 = 300000;

    // All pixel memory of one load (layers, masks, alpha planes and the merged
    // image). 8 GiB is far above a real album template (a 12 000 x 8 000 RGB
    // spread with ten full-size layers needs about 4 GiB) and below what the
    // 24 GiB build and CI machines can give without swapping.
    std::uint64_t maxDecodedBytes = 8ull << 30;

    // Photoshop caps a document at 8 000 layers; counting masks as records
    // gives the same order. The count is 16-bit in the file anyway.
    std::uint32_t maxLayerCount = 8000;

    // Channels per layer record: Photoshop allows 56 channels per document
    // plus the user and real masks.
    std::uint32_t maxChannelsPerLayer = 64;

    // One image resource or colour table kept in memory (ICC profiles, XMP,
    // the JPEG thumbnail). Real ones stay below a few megabytes; the largest
    // ICC profiles (CMYK device links) are around 4 MiB.
    std::uint64_t maxResourceBytes = 64ull << 20;

    // Compressed input fed to zlib for one plane is read in chunks of this
    // size, so a huge channel never needs one huge buffer.
    std::uint64_t zipChunkBytes = 256 * 1024;

    std::uint32_t MaxDimension(int version) const { return version == 2 ? maxDimensionV2 : maxDimensionV1; }
};

}  // namespace pfg
