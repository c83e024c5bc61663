#pragma once

#include <cstdint>
#include <span>

#include "psd/psd_reader_context.h"

namespace pfg {

// The colour mode data: exactly 768 bytes are an indexed colour table; any
// other length is skipped.
void PsdReadColorModeData(TPSDReaderContext& ctx);

// The image resources section. Stops quietly at a block that does not begin
// with "8BIM" or whose size is below 1 or beyond the stream, and always goes
// on at the end of the section.
void PsdReadImageResources(TPSDReaderContext& ctx);

// Acts on resources 1005, 1028, 1036, 1039, 1047 and 1060; ignores the rest.
void PsdReadResourceBlock(TPSDReaderContext& ctx, std::uint16_t id, std::span<const std::uint8_t> data);

}  // namespace pfg
