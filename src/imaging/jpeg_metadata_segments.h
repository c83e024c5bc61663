#pragma once

#include <cstdint>
#include <vector>

#include "document/io_params.h"

namespace pfg {

// One APPn segment's payload (without marker and length) as libjpeg's
// jpeg_write_marker takes it.
struct JpegSegment {
    int marker = 0;  // JPEG_APP0 + n
    std::vector<std::uint8_t> data;
};

// A segment's payload: 65535 less the two bytes of its own length field.
constexpr std::size_t kMaxJpegSegmentPayload = 65533;

// The metadata segments a JPEG carries for the IOParams: XMP in APP1, the ICC
// profile in APP2 chunks, IPTC in APP13 as Photoshop resource 1028. What the
// params do not hold is not written; what no JPEG can hold (an XMP packet or
// IPTC block beyond one segment, a profile beyond 255 chunks) is left out
// rather than written broken.
std::vector<JpegSegment> MetadataSegments(const IOParams& params);

}  // namespace pfg
