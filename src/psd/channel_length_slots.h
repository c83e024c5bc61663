#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace pfg {

// Where each channel's data-length field of every layer record lies, in the
// order of the record's channel list, so the channel writer can fill in the
// real lengths once the data is out. Six is the most a record lists:
// transparency, four CMYK channels and a user mask.
class ChannelLengthSlots {
public:
    static constexpr int kMaxChannels = 6;

    void Reserve(int layerCount);
    void Add(int layer, std::uint64_t fieldPosition);
    int Count(int layer) const;
    std::uint64_t At(int layer, int slot) const;

private:
    void CheckLayer(int layer) const;

    struct Entry {
        std::array<std::uint64_t, kMaxChannels> positions{};
        int count = 0;
    };
    std::vector<Entry> layers_;
};

}  // namespace pfg
