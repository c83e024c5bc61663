#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "document/vector_mask.h"

namespace pfg {

// Reads the data of a "vmsk" or "vsms" block: a version, the flags (inverted,
// not linked, disabled), then 26-byte path records. A record that is neither
// a knot nor a length, fill rule or initial fill record is skipped; knots
// beyond their subpath's stated count or without a subpath are dropped, and
// a trailing partial record is ignored. The block's bytes are kept in the
// result. Throws ErrorKind::Format only when the version and flags are short.
VectorMask PsdReadVectorMask(const std::string& key, std::span<const std::uint8_t> bytes);

}  // namespace pfg
