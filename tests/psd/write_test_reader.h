#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A deliberately separate, minimal parser of the files our writer produces, so
// the writer tests check bytes and offsets without trusting the project's reader.
namespace pfg::test {

using Bytes = std::vector<std::uint8_t>;

struct WrittenChannel {
    int id = 0;
    std::uint64_t length = 0;
};

// Additional layer information after the name: signature, key, data.
struct WrittenTaggedBlock {
    std::string signature, key;
    Bytes data;
};

struct WrittenRecord {
    std::int32_t top = 0, left = 0, bottom = 0, right = 0;
    std::vector<WrittenChannel> channels;
    std::string blendSignature, blendKey;
    std::uint8_t opacity = 0, clipping = 0, flags = 0, filler = 0;
    std::uint32_t extraLength = 0;
    std::uint32_t maskLength = 0;
    std::int32_t maskTop = 0, maskLeft = 0, maskBottom = 0, maskRight = 0;
    Bytes maskTail;  // default colour, flags, padding
    std::uint32_t blendingRangesLength = 0;
    std::string name;  // raw 8-bit bytes
    Bytes namePadding;  // up to a multiple of 4 from the extra data's start
    std::vector<WrittenTaggedBlock> blocks;

    // The "luni" block's UTF-16 code units; empty when there is none.
    std::vector<std::uint16_t> UnicodeName() const;
};

struct WrittenResource {
    std::uint16_t id = 0;
    std::uint64_t offset = 0;  // of its "8BIM"
    Bytes data;
};

// A decoded channel block: its compression, row byte counts and unpacked rows.
struct WrittenBlock {
    std::uint16_t compression = 0;
    std::vector<std::uint32_t> counts;
    std::vector<Bytes> rows;
    std::uint64_t size = 0;  // bytes the block takes in the file
};

struct WrittenPsd {
    std::uint16_t version = 0, channels = 0, depth = 0, mode = 0;
    std::uint32_t rows = 0, columns = 0;
    Bytes colorModeData;
    std::uint32_t resourcesLength = 0;
    std::vector<WrittenResource> resources;
    std::uint64_t layerMaskOffset = 0;  // of the section length field
    std::uint64_t layerMaskLength = 0;
    std::uint64_t layerInfoLength = 0;
    std::int16_t layerCount = 0;
    std::vector<WrittenRecord> records;
    std::vector<std::vector<WrittenBlock>> layerBlocks;  // per record, in channel order
    std::uint32_t globalMaskLength = 0;
    std::uint64_t mergedOffset = 0;
    WrittenBlock merged;  // all channels' rows back to back, channel 0 first

    const WrittenResource* Resource(std::uint16_t id) const;
};

// Parses a whole file; rowBytesOf gives the unpacked length of a block's rows.
// Throws std::runtime_error on any inconsistency (bad lengths, overruns).
WrittenPsd ParseWrittenPsd(const Bytes& file);

// PackBits decoding as the format defines it (control 128 skipped).
Bytes UnpackBits(const Bytes& packed);

}  // namespace pfg::test
