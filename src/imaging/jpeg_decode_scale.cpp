#include "imaging/jpeg_decode_scale.h"

#include <cstdint>
#include <initializer_list>

namespace pfg {

int JpegScaledSide(int sidePx, int eighths) {
    // In 64 bits: a side near the int limit times 8 would wrap.
    return static_cast<int>((static_cast<std::int64_t>(sidePx) * eighths + 7) / 8);
}

int JpegDecodeEighths(int widthPx, int heightPx, int neededWidthPx, int neededHeightPx) {
    // Only the scales libjpeg-turbo computes with its vector code (1/2, 1/4)
    // or from the DC terms alone (1/8): measured on a 6-megapixel photo, 3/8
    // costs more than 4/8, and 5/8 to 7/8 more than a full decode.
    for (const int eighths : {1, 2, 4}) {
        if (JpegScaledSide(widthPx, eighths) >= neededWidthPx && JpegScaledSide(heightPx, eighths) >= neededHeightPx) {
            return eighths;
        }
    }
    return 8;
}

}  // namespace pfg
