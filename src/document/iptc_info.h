#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace pfg {

// IPTC-NAA records (tag 0x1C, record, dataset, length, data) as a PSD carries
// them in resource 1028 and a JPEG in its "Photoshop 3.0" segment.
struct IptcRecord {
    std::uint8_t record = 0;
    std::uint8_t dataset = 0;
    std::vector<std::uint8_t> data;
    friend bool operator==(const IptcRecord&, const IptcRecord&) = default;
};

class IptcInfo {
public:
    // Reads records until the data ends or stops making sense; what was read stays.
    void Parse(std::span<const std::uint8_t> bytes);
    std::vector<std::uint8_t> Serialize() const;
    bool Empty() const { return records_.empty(); }
    void Clear() { records_.clear(); }
    std::vector<IptcRecord>& Records() { return records_; }
    const std::vector<IptcRecord>& Records() const { return records_; }
    friend bool operator==(const IptcInfo&, const IptcInfo&) = default;

private:
    std::vector<IptcRecord> records_;
};

}  // namespace pfg
