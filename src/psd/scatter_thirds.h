#pragma once

#include <cstddef>
#include <cstdint>

namespace pfg {

// out[3 x] = in[x] for x below count: one channel into a row of three-byte
// pixels, the reader's busiest loop. The bytes between are left as they are,
// and nothing past out[3 (count - 1)] is touched.
void ScatterThirds(const std::uint8_t* in, std::size_t count, std::uint8_t* out);

}  // namespace pfg
