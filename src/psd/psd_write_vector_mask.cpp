/*
 * Writes the vector-mask parts of a layer record. PsdWriteVectorMaskBlock emits a tagged block
 * holding the mask's stored bytes, padded to four. PsdWriteMaskParameters emits a flags byte
 * followed by only the values its bits announce. Both return the number of bytes written so that a
 * caller can add them into a section length.
 */
#include "psd/psd_write_vector_mask.h"

#include <cstring>

namespace pfg {
namespace {

// A density of 255 with no feather counts as no parameter, so a null or default mask adds nothing.
bool UserHasParameters(const Layer* userMask) {
    return userMask && (userMask->MaskDensity != 255 || userMask->MaskFeatherPx > 0);
}

bool VectorHasParameters(const VectorMask* vector) {
    return vector && (vector->Density != 255 || vector->FeatherPx > 0);
}

// The double's bits are copied as they are with memcpy and written big-endian in 8 bytes.
void WriteDouble(OutputStream& out, double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    WriteBE(out, bits, 8);
}

}  // namespace

std::uint64_t PsdWriteVectorMaskBlock(OutputStream& out, const VectorMask& mask) {
    // Any key other than "vsms", including an empty one, is written as "vmsk".
    const std::string key = mask.BlockKey == "vsms" ? "vsms" : "vmsk";
    // Example: 10 stored bytes give (4 - 2) % 4 = 2 zero bytes and a length field of 12, while 8
    // bytes give (4 - 0) % 4 = 0 and no padding.
    const std::uint64_t padding = (4 - mask.BlockBytes.size() % 4) % 4;
    const std::uint64_t length = mask.BlockBytes.size() + padding;
    WriteAscii(out, "8BIM");
    WriteAscii(out, key.c_str());
    WriteBE(out, length, 4);
    WriteBytes(out, mask.BlockBytes);
    for (std::uint64_t i = 0; i < padding; ++i) WriteU8(out, 0);
    // 12 counts the signature, the key and the length field, 4 bytes each, so 10 stored bytes
    // return 24.
    return 12 + length;
}

bool PsdHasMaskParameters(const Layer* userMask, const VectorMask* vector) {
    return UserHasParameters(userMask) || VectorHasParameters(vector);
}

std::uint64_t PsdWriteMaskParameters(OutputStream& out, const Layer* userMask, const VectorMask* vector) {
    // Nothing is written, not even the flags byte, so a caller can test PsdHasMaskParameters first
    // to leave the field out.
    if (!PsdHasMaskParameters(userMask, vector)) return 0;
    const bool userDensity = userMask && userMask->MaskDensity != 255;
    const bool userFeather = userMask && userMask->MaskFeatherPx > 0;
    const bool vectorDensity = vector && vector->Density != 255;
    const bool vectorFeather = vector && vector->FeatherPx > 0;
    // Example: a user density of 128 and a vector feather of 2.5 give flags 1 | 8 = 9, followed by
    // one density byte and one 8-byte double, 10 bytes in all.
    WriteU8(out, static_cast<std::uint8_t>((userDensity ? 1 : 0) | (userFeather ? 2 : 0) | (vectorDensity ? 4 : 0) |
                                           (vectorFeather ? 8 : 0)));
    std::uint64_t bytes = 1;
    if (userDensity) {
        WriteU8(out, userMask->MaskDensity);
        bytes += 1;
    }
    if (userFeather) {
        WriteDouble(out, userMask->MaskFeatherPx);
        bytes += 8;
    }
    if (vectorDensity) {
        WriteU8(out, vector->Density);
        bytes += 1;
    }
    if (vectorFeather) {
        WriteDouble(out, vector->FeatherPx);
        bytes += 8;
    }
    return bytes;
}

}  // namespace pfg
