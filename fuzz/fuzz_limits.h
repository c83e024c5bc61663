#pragma once

#include <cstdint>

#include "psd/psd_limits.h"

namespace pfg::fuzz {

// Tight bounds for the fuzz targets: a mutated size field must fail fast with
// an error instead of asking for gigabytes (libFuzzer stops at 2 GiB) or
// decoding for seconds. The dimension ceilings stay the format's own so the
// checks against them are still exercised.
inline PsdLimits FuzzPsdLimits() {
    PsdLimits limits;
    limits.maxDecodedBytes = 8ull << 20;
    limits.maxLayerCount = 64;
    limits.maxChannelsPerLayer = 16;
    limits.maxResourceBytes = 1ull << 20;
    limits.zipChunkBytes = 4096;
    return limits;
}

// JPEG and PNG decodes: 2 Mpx is 6 MiB of pf24RGB, plus the alpha plane.
constexpr std::uint64_t kFuzzMaxPicturePixels = 2ull << 20;

}  // namespace pfg::fuzz
