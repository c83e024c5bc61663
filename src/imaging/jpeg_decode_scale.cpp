#include "imaging/jpeg_decode_scale.h"

#include <cstdint>

namespace pfg {

int JpegScaledSide(int sidePx, int eighths) {
    // In 64 bits: a side near the int limit times 8 would wrap.
    return static_cast<int>((static_cast<std::int64_t>(sidePx) * eighths + 7) / 8);
}

int JpegDecodeEighths(int widthPx, int heightPx, int neededWidthPx, int neededHeightPx) {
    for (int eighths = 1; eighths < 8; ++eighths) {
        if (JpegScaledSide(widthPx, eighths) >= neededWidthPx && JpegScaledSide(heightPx, eighths) >= neededHeightPx) {
            return eighths;
        }
    }
    return 8;
}

}  // namespace pfg
