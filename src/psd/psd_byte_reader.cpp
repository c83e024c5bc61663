/*
 * Reads big-endian fields and keeps its own position, counted from the stream position at
 * construction. It seeks the stream before every read, so a second reader built from this one
 * reads in the same coordinates. A Section narrows limit_ for its lifetime and restores the outer
 * bound when it goes, so nested sections stack. Fail separates a truncated file from an overrun
 * section.
 */
#include "psd/psd_byte_reader.h"

#include <array>

#include "io/error.h"

namespace pfg {

PsdByteReader::PsdByteReader(InputStream& stream) : stream_(stream) {
    base_ = stream.Position();
    // A stream already at or past its end gives an empty document rather than an underflowed size.
    size_ = stream.Size() > base_ ? stream.Size() - base_ : 0;
    limit_ = size_;
}

PsdByteReader::PsdByteReader(InputStream& stream, const PsdByteReader& like)
    : stream_(stream), base_(like.base_), size_(like.size_), position_(like.position_), limit_(like.limit_) {}

void PsdByteReader::Fail(std::uint64_t count, std::string_view what) const {
    // The file end is checked first. With size 100, position 90 and limit 95, a count of 20 leaves
    // 10 in the file and reads as truncated. A count of 8 fits the file but not the section.
    const std::uint64_t fileLeft = size_ - position_;
    if (count > fileLeft) {
        throw Error(ErrorKind::Format, Name() + ": file is truncated: " + std::string(what) + " needs " +
                                           std::to_string(count) + " bytes at offset " + std::to_string(position_) +
                                           ", " + std::to_string(fileLeft) + " left");
    }
    throw Error(ErrorKind::Format, Name() + ": " + std::string(what) + " needs " + std::to_string(count) +
                                       " bytes at offset " + std::to_string(position_) + ", only " +
                                       std::to_string(Remaining()) + " left in its section");
}

void PsdByteReader::Require(std::uint64_t count, std::string_view what) const {
    if (count > Remaining()) Fail(count, what);
}

void PsdByteReader::Read(std::span<std::uint8_t> out, std::string_view what) {
    Require(out.size(), what);
    // Seeks on every read because the stream position is not assumed to follow position_.
    stream_.Seek(base_ + position_);
    const std::size_t got = stream_.Read(out);
    if (got != out.size()) {
        // The stream held fewer bytes than its size claimed (a file shrinking under us).
        throw Error(ErrorKind::Format, Name() + ": file is truncated: " + std::string(what) + " needs " +
                                           std::to_string(out.size()) + " bytes at offset " +
                                           std::to_string(position_) + ", " + std::to_string(got) + " read");
    }
    position_ += got;
}

std::uint8_t PsdByteReader::U8(std::string_view what) {
    std::uint8_t b = 0;
    Read(std::span(&b, 1), what);
    return b;
}

std::uint16_t PsdByteReader::U16(std::string_view what) {
    std::array<std::uint8_t, 2> b{};
    Read(b, what);
    return static_cast<std::uint16_t>((b[0] << 8) | b[1]);
}

std::uint32_t PsdByteReader::U32(std::string_view what) {
    std::array<std::uint8_t, 4> b{};
    Read(b, what);
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
}

std::uint64_t PsdByteReader::U64(std::string_view what) {
    const std::uint64_t high = U32(what);
    // The high word is read in its own statement. Putting both calls in one expression would leave
    // their order unspecified.
    return (high << 32) | U32(what);
}

std::vector<std::uint8_t> PsdByteReader::ReadVector(std::uint64_t count, std::string_view what) {
    // Checked before allocating: a length from the file never sizes a buffer
    // larger than the bytes that can back it.
    Require(count, what);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
    Read(bytes, what);
    return bytes;
}

void PsdByteReader::Skip(std::uint64_t count, std::string_view what) {
    Require(count, what);
    position_ += count;
}

void PsdByteReader::SeekTo(std::uint64_t position, std::string_view what) {
    if (position > limit_) {
        // Clamping keeps Remaining from underflowing in the message. With limit 50, position 40
        // and target 70, Fail reports 30 bytes needed with 10 left.
        position_ = std::min(position_, limit_);
        Fail(position - position_, what);
    }
    position_ = position;
}

PsdByteReader::Section::Section(PsdByteReader& reader, std::uint64_t length, std::string_view what)
    : reader_(reader), outerLimit_(reader.limit_) {
    // Checked against the enclosing bound before narrowing, so a section never reaches past its
    // parent.
    reader.Require(length, what);
    reader.limit_ = reader.position_ + length;
}

}  // namespace pfg
