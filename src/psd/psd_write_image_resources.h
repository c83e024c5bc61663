#pragma once

#include <cstdint>
#include <span>

#include "psd/psd_write_context.h"

namespace pfg {

// The image resources section: resolution always; transparency index 255 for
// indexed documents; IPTC, ICC profile, JPEG thumbnail and XMP when the
// document carries them.
void PsdWriteImageResources(PsdWriteContext& ctx);

// One "8BIM" block with an empty name; a pad byte first when the position is
// odd, so that every block starts even as readers expect.
void PsdWriteResourceBlock(OutputStream& stream, std::uint16_t id, std::span<const std::uint8_t> data);

// Resource 1036: the 28-byte thumbnail header and a baseline JPEG at quality 80.
std::vector<std::uint8_t> PsdThumbnailResource(const LayerImage& thumbnail);

}  // namespace pfg
