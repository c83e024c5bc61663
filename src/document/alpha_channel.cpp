/*
 * Allocates one byte per pixel set to fill; only a fill of 255 starts the plane flagged as full.
 */
#include "document/alpha_channel.h"

namespace pfg {

AlphaChannel::AlphaChannel(int widthPx, int heightPx, std::uint8_t fill)
    : width_(widthPx),
      height_(heightPx),
      data_(static_cast<std::size_t>(widthPx) * static_cast<std::size_t>(heightPx), fill),
      full_(fill == 255) {}

}  // namespace pfg
