/*
 * Builds the APP1, APP2 and APP13 payloads from the XMP text, ICC profile bytes and IPTC records,
 * each starting with the identifier string readers look for. MetadataSegments returns them in XMP,
 * ICC, IPTC order. Each helper appends nothing when its input is empty or too large to fit.
 */
#include "imaging/jpeg_metadata_segments.h"

#include <algorithm>
#include <string_view>

#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>

namespace pfg {
namespace {

// Each size counts the terminating NUL, which the segment format requires after the identifier.
constexpr std::string_view kXmpHeader{"http://ns.adobe.com/xap/1.0/\0", 29};
constexpr std::string_view kIccHeader{"ICC_PROFILE\0", 12};
constexpr std::string_view kPhotoshopHeader{"Photoshop 3.0\0", 14};
constexpr std::uint16_t kIptcResourceId = 1028;
// ICC chunks number themselves in one byte each (sequence and count).
constexpr std::size_t kMaxIccChunks = 255;
// Each APP2 chunk gives up the 12-byte identifier plus its sequence and count bytes, which leaves
// 65519 bytes of profile per chunk.
constexpr std::size_t kIccChunkData = kMaxJpegSegmentPayload - kIccHeader.size() - 2;

void Append(std::vector<std::uint8_t>& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

void AppendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    // Writes the low bytes of value, most significant first; resource id 1028 with bytes 2 becomes
    // 0x04 0x04.
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void AddXmp(const std::string& xmp, std::vector<JpegSegment>& segments) {
    if (xmp.empty() || xmp.size() > kMaxJpegSegmentPayload - kXmpHeader.size()) return;
    JpegSegment segment{JPEG_APP0 + 1, {}};
    Append(segment.data, kXmpHeader);
    Append(segment.data, xmp);
    segments.push_back(std::move(segment));
}

void AddIcc(const std::vector<std::uint8_t>& profile, std::vector<JpegSegment>& segments) {
    if (profile.empty()) return;
    // Ceiling division: a 70000-byte profile needs 2 chunks, the first holding 65519 bytes and the
    // second 4481.
    const std::size_t count = (profile.size() + kIccChunkData - 1) / kIccChunkData;
    // Past 255 chunks the whole profile is dropped, because the one-byte count could not express
    // it.
    if (count > kMaxIccChunks) return;
    for (std::size_t i = 0; i < count; ++i) {
        JpegSegment segment{JPEG_APP0 + 2, {}};
        Append(segment.data, kIccHeader);
        // Sequence numbers start at 1, not 0.
        segment.data.push_back(static_cast<std::uint8_t>(i + 1));
        segment.data.push_back(static_cast<std::uint8_t>(count));
        const std::size_t begin = i * kIccChunkData;
        const std::size_t end = std::min(profile.size(), begin + kIccChunkData);
        segment.data.insert(segment.data.end(), profile.begin() + static_cast<std::ptrdiff_t>(begin),
                            profile.begin() + static_cast<std::ptrdiff_t>(end));
        segments.push_back(std::move(segment));
    }
}

void AddIptc(const IptcInfo& iptc, std::vector<JpegSegment>& segments) {
    if (iptc.Empty()) return;
    const std::vector<std::uint8_t> records = iptc.Serialize();
    JpegSegment segment{JPEG_APP0 + 13, {}};
    Append(segment.data, kPhotoshopHeader);
    Append(segment.data, "8BIM");
    AppendBigEndian(segment.data, kIptcResourceId, 2);
    // An empty Pascal name: its length byte, padded to an even size.
    segment.data.push_back(0);
    segment.data.push_back(0);
    AppendBigEndian(segment.data, static_cast<std::uint32_t>(std::min<std::size_t>(records.size(), UINT32_MAX)), 4);
    segment.data.insert(segment.data.end(), records.begin(), records.end());
    if (records.size() % 2 != 0) segment.data.push_back(0);  // resource data is padded to even length
    // Checked only after assembly, because the header, name, length field and padding all count
    // toward the limit.
    if (segment.data.size() > kMaxJpegSegmentPayload) return;
    segments.push_back(std::move(segment));
}

}  // namespace

std::vector<JpegSegment> MetadataSegments(const IOParams& params) {
    std::vector<JpegSegment> segments;
    AddXmp(params.XMP_Info, segments);
    AddIcc(params.InputICCProfile, segments);
    AddIptc(params.IPTC_Info, segments);
    return segments;
}

}  // namespace pfg
