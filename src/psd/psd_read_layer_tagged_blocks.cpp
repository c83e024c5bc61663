#include "psd/psd_read_layer_tagged_blocks.h"

#include <vector>

#include "io/unicode_text.h"
#include "psd/psd_tagged_block.h"

namespace pfg {
namespace {

// Photoshop pads the Pascal name (with its length byte) to a multiple of 4;
// some writers pad it to an even size or not at all. Whichever position holds
// a block signature is where the blocks start.
bool SeekToFirstBlock(PsdByteReader& in, std::uint64_t nameStart, std::uint64_t nameEnd) {
    const std::uint64_t padded4 = nameStart + (nameEnd - nameStart + 3) / 4 * 4;
    const std::uint64_t padded2 = nameStart + (nameEnd - nameStart + 1) / 2 * 2;
    for (const std::uint64_t at : {padded4, padded2, nameEnd}) {
        if (PsdTaggedBlockAt(in, at)) {
            in.SeekTo(at, "layer tagged blocks");
            return true;
        }
    }
    return false;
}

// Lengths are even in the format, but writers differ on whether the stated
// length includes the pad byte.
bool SeekToNextBlock(PsdByteReader& in, const PsdTaggedBlock& block) {
    const std::uint64_t end = block.dataStart + block.length;
    if (end == in.Limit()) return false;
    for (const std::uint64_t at : {end, end + 1, end + (4 - end % 4) % 4}) {
        if (PsdTaggedBlockAt(in, at)) {
            in.SeekTo(at, "layer tagged blocks");
            return true;
        }
    }
    return false;
}

// A count of UTF-16 code units, then the units; some writers end the name
// with a NUL unit, which is not part of it.
void ReadUnicodeName(PsdByteReader& in, const PsdTaggedBlock& block, PsdLayerRecord& r) {
    if (block.length < 4) return;
    const std::uint32_t count = in.U32("Unicode layer name length");
    if (count > (block.length - 4) / 2) return;
    std::vector<std::uint16_t> units(count);
    for (auto& unit : units) unit = in.U16("Unicode layer name");
    while (!units.empty() && units.back() == 0) units.pop_back();
    r.unicodeName = DecodeUtf16(units);
}

// The folder type, then (12 bytes or more) "8BIM" and the folder's blend key.
void ReadSection(PsdByteReader& in, const PsdTaggedBlock& block, PsdLayerRecord& r) {
    if (block.length < 4) return;
    const std::uint32_t type = in.U32("section divider type");
    r.sectionType = type <= 3 ? static_cast<int>(type) : 0;
    if (block.length < 12) return;
    in.Skip(4, "section divider signature");
    std::string key(4, '\0');
    in.Read(std::span(reinterpret_cast<std::uint8_t*>(key.data()), key.size()), "section divider blend mode");
    r.sectionBlendMode = std::move(key);
}

}  // namespace

void PsdReadLayerTaggedBlocks(PsdByteReader& in, bool wideFile, std::uint64_t nameStart, PsdLayerRecord& r) {
    if (!SeekToFirstBlock(in, nameStart, in.Position())) return;
    while (const auto block = PsdReadTaggedBlock(in, wideFile)) {
        {
            PsdByteReader::Section data(in, block->length, "layer tagged block");
            if (PsdKeyIs(block->key, "luni")) {
                ReadUnicodeName(in, *block, r);
            } else if (PsdKeyIs(block->key, "lsct") || PsdKeyIs(block->key, "lsdk")) {
                ReadSection(in, *block, r);
            } else if ((PsdKeyIs(block->key, "vmsk") || PsdKeyIs(block->key, "vsms")) && !r.vectorMaskKey) {
                // Kept whole: the bytes lie inside the record's extra data, so
                // their length is bounded by the file.
                r.vectorMaskKey = std::string(block->key.begin(), block->key.end());
                r.vectorMaskBytes = in.ReadVector(block->length, "vector mask");
            } else if (PsdKeyIs(block->key, "SoCo") || PsdKeyIs(block->key, "GdFl") || PsdKeyIs(block->key, "PtFl") ||
                       PsdKeyIs(block->key, "vscg")) {
                r.fillLayer = true;
            }
        }
        if (!SeekToNextBlock(in, *block)) return;
    }
}

}  // namespace pfg
