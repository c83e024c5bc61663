/*
 * Reads IPTC-NAA records from a byte block into the record list and writes them back out in the
 * same tagged form. Parse replaces whatever was held and keeps every record read before it stops.
 * Serialize emits the records in list order, choosing each length form by size alone, so an
 * extended length under 0x8000 comes back in the short form.
 */
#include "document/iptc_info.h"

namespace pfg {

void IptcInfo::Parse(std::span<const std::uint8_t> bytes) {
    records_.clear();
    std::size_t pos = 0;
    // Five header bytes (tag, record, dataset and a two-byte big-endian length) must fit, so a
    // shorter tail ends the loop.
    while (pos + 5 <= bytes.size()) {
        // Any byte other than the tag marker ends parsing; records read so far stay.
        if (bytes[pos] != 0x1C) break;
        IptcRecord rec;
        rec.record = bytes[pos + 1];
        rec.dataset = bytes[pos + 2];
        std::size_t length = (static_cast<std::size_t>(bytes[pos + 3]) << 8) | bytes[pos + 4];
        pos += 5;
        if (length & 0x8000) {
            // Extended dataset: the low bits give how many bytes hold the real length.
            const std::size_t lengthBytes = length & 0x7FFF;
            // Zero or more than four length bytes, or a count running past the data, stops
            // parsing.
            if (lengthBytes == 0 || lengthBytes > 4 || pos + lengthBytes > bytes.size()) break;
            length = 0;
            for (std::size_t i = 0; i < lengthBytes; ++i) length = (length << 8) | bytes[pos + i];
            pos += lengthBytes;
        }
        // Compared against the remaining bytes rather than pos + length, so a huge extended length
        // cannot wrap the sum.
        if (length > bytes.size() - pos) break;
        rec.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                        bytes.begin() + static_cast<std::ptrdiff_t>(pos + length));
        pos += length;
        records_.push_back(std::move(rec));
    }
}

std::vector<std::uint8_t> IptcInfo::Serialize() const {
    std::vector<std::uint8_t> out;
    for (const auto& rec : records_) {
        out.push_back(0x1C);
        out.push_back(rec.record);
        out.push_back(rec.dataset);
        const std::size_t n = rec.data.size();
        // Sizes below 0x8000 fit the two-byte form; larger ones write 0x8004 and then four
        // big-endian length bytes. For example, 40000 bytes gives 80 04 00 00 9C 40.
        if (n < 0x8000) {
            out.push_back(static_cast<std::uint8_t>(n >> 8));
            out.push_back(static_cast<std::uint8_t>(n));
        } else {
            out.push_back(0x80);
            out.push_back(0x04);
            for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(n >> shift));
        }
        out.insert(out.end(), rec.data.begin(), rec.data.end());
    }
    return out;
}

}  // namespace pfg
