/*
 * Decodes PackBits runs into a fixed-size buffer, dropping output past its end while still
 * consuming the input.
 */
#include "psd/psd_packbits.h"

#include <algorithm>
#include <cstring>

namespace pfg {

std::size_t UnpackBits(std::span<const std::uint8_t> packed, std::span<std::uint8_t> out) {
    std::size_t in = 0;
    std::size_t written = 0;
    while (in < packed.size()) {
        const std::uint8_t header = packed[in++];
        if (header < 128) {
            // A literal cut short by the end of input copies what remains, and in still moves past
            // it, which ends the loop.
            const std::size_t literal = std::min<std::size_t>(header + 1u, packed.size() - in);
            const std::size_t keep = std::min(literal, out.size() - written);
            if (keep > 0) std::memcpy(out.data() + written, packed.data() + in, keep);
            written += keep;
            in += literal;
        } else if (header > 128) {
            // A repeat header with no value byte after it ends decoding.
            if (in >= packed.size()) break;
            const std::uint8_t value = packed[in++];
            const std::size_t keep = std::min<std::size_t>(257u - header, out.size() - written);
            std::memset(out.data() + written, value, keep);
            written += keep;
        }
    }
    return written;
}

}  // namespace pfg
