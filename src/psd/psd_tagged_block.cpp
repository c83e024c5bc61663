/*
 * Recognises and reads the headers of PSD tagged blocks: the four-byte signature, the key and the
 * length before each block's data. PsdReadTaggedBlock leaves the reader at the block's data on
 * success, while PsdTaggedBlockAt peeks at a signature and restores the position.
 */
#include "psd/psd_tagged_block.h"

namespace pfg {
namespace {

constexpr std::uint64_t kHeaderBytes = 12;  // signature, key and a 4-byte length

bool IsSignature(const PsdBlockKey& s) {
    return PsdKeyIs(s, "8BIM") || PsdKeyIs(s, "8B64");
}

// In PSB these keys carry 8-byte lengths; every other key keeps 4 bytes.
bool HasWideLength(const PsdBlockKey& key) {
    for (const char* wide : {"LMsk", "Lr16", "Lr32", "Layr", "Mt16", "Mt32", "Mtrn", "Alph", "FMsk", "lnk2", "FEid",
                             "FXid", "PxSD"}) {
        if (PsdKeyIs(key, wide)) return true;
    }
    return false;
}

}  // namespace

bool PsdKeyIs(const PsdBlockKey& key, std::string_view text) {
    return text.size() == 4 && key[0] == std::uint8_t(text[0]) && key[1] == std::uint8_t(text[1]) &&
           key[2] == std::uint8_t(text[2]) && key[3] == std::uint8_t(text[3]);
}

std::optional<PsdTaggedBlock> PsdReadTaggedBlock(PsdByteReader& in, bool wideFile) {
    if (in.Remaining() < kHeaderBytes) return std::nullopt;
    PsdBlockKey signature{};
    in.Read(signature, "tagged block signature");
    if (!IsSignature(signature)) return std::nullopt;
    PsdTaggedBlock block;
    in.Read(block.key, "tagged block key");
    // Only a PSB file with one of the listed keys gets an 8-byte length; this check covers the
    // four bytes beyond kHeaderBytes.
    const bool wide = wideFile && HasWideLength(block.key);
    if (wide && in.Remaining() < 8) return std::nullopt;
    block.length = in.Length(wide, "tagged block length");
    block.dataStart = in.Position();
    // Compared after reading the length, so a block cannot claim bytes past the current bound.
    if (block.length > in.Remaining()) return std::nullopt;
    return block;
}

bool PsdTaggedBlockAt(PsdByteReader& in, std::uint64_t position) {
    // Written as Limit() - position so that a position near the top of the range cannot wrap when
    // 12 is added.
    if (position > in.Limit() || in.Limit() - position < kHeaderBytes) return false;
    const std::uint64_t back = in.Position();
    in.SeekTo(position, "tagged block");
    PsdBlockKey signature{};
    in.Read(signature, "tagged block signature");
    in.SeekTo(back, "tagged block");
    return IsSignature(signature);
}

}  // namespace pfg
