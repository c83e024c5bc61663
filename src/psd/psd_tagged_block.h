#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "psd/psd_byte_reader.h"

namespace pfg {

using PsdBlockKey = std::array<std::uint8_t, 4>;

bool PsdKeyIs(const PsdBlockKey& key, std::string_view text);

// One tagged block ("8BIM" or "8B64", a four-character key, a length): the
// additional information after a layer record's name and after the global
// layer mask info.
struct PsdTaggedBlock {
    PsdBlockKey key{};
    std::uint64_t dataStart = 0;
    std::uint64_t length = 0;
};

// Reads a block's header at the current position. Returns nullopt when no
// block starts there or its length runs past the current bound; the reader
// has then moved by what it read.
std::optional<PsdTaggedBlock> PsdReadTaggedBlock(PsdByteReader& in, bool wideFile);

// Whether a block signature stands at position, within the current bound;
// the reader's position is unchanged.
bool PsdTaggedBlockAt(PsdByteReader& in, std::uint64_t position);

}  // namespace pfg
