#pragma once

#include <cstdint>

#include "document/layer.h"
#include "io/output_stream.h"

namespace pfg {

// Writes the layer's vector mask block ("vmsk" or "vsms") with the bytes it
// was read with; returns the bytes written. Data of an odd or unaligned
// length gets zero bytes up to a multiple of 4, which readers take as the
// start of a record too short to count.
std::uint64_t PsdWriteVectorMaskBlock(OutputStream& out, const VectorMask& mask);

// The mask parameters byte and values for a user mask (may be null) and a
// vector mask (may be null); nothing when every density is full and no
// feather is set. Returns the bytes written.
std::uint64_t PsdWriteMaskParameters(OutputStream& out, const Layer* userMask, const VectorMask* vector);
bool PsdHasMaskParameters(const Layer* userMask, const VectorMask* vector);

}  // namespace pfg
