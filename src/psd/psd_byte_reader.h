#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io/input_stream.h"

namespace pfg {

// Big-endian reads over a stream, bounded by the end of the section being read.
// Positions are counted from the start of the document (the stream position at
// construction), so that a PSD embedded at any offset reads the same way.
// Every read that would cross the bound raises ErrorKind::Format naming the
// file, the field and the bytes left; crossing the end of the data says the
// file is truncated.
class PsdByteReader {
public:
    explicit PsdByteReader(InputStream& stream);
    // A reader over another stream of the same bytes (InputStream::OpenAgain),
    // at like's position and bound: a second thread reading the same document.
    PsdByteReader(InputStream& stream, const PsdByteReader& like);

    const std::string& Name() const { return stream_.Name(); }
    const InputStream& Source() const { return stream_; }
    std::uint64_t Position() const { return position_; }
    std::uint64_t Size() const { return size_; }
    std::uint64_t Limit() const { return limit_; }
    std::uint64_t Remaining() const { return limit_ - position_; }

    std::uint8_t U8(std::string_view what);
    std::uint16_t U16(std::string_view what);
    std::uint32_t U32(std::string_view what);
    std::uint64_t U64(std::string_view what);
    std::int16_t I16(std::string_view what) { return static_cast<std::int16_t>(U16(what)); }
    std::int32_t I32(std::string_view what) { return static_cast<std::int32_t>(U32(what)); }
    // A length field of 4 bytes in version 1 and 8 in version 2.
    std::uint64_t Length(bool wide, std::string_view what) { return wide ? U64(what) : U32(what); }

    void Read(std::span<std::uint8_t> out, std::string_view what);
    std::vector<std::uint8_t> ReadVector(std::uint64_t count, std::string_view what);
    void Skip(std::uint64_t count, std::string_view what);
    // Moves to an absolute position inside the current bound.
    void SeekTo(std::uint64_t position, std::string_view what);

    // Raises unless count bytes remain inside the current bound.
    void Require(std::uint64_t count, std::string_view what) const;

    // Narrows the bound to [Position(), Position() + length) for its lifetime;
    // the length must fit inside the enclosing bound.
    class Section {
    public:
        Section(PsdByteReader& reader, std::uint64_t length, std::string_view what);
        ~Section() { reader_.limit_ = outerLimit_; }
        Section(const Section&) = delete;
        Section& operator=(const Section&) = delete;
        std::uint64_t End() const { return reader_.limit_; }

    private:
        PsdByteReader& reader_;
        std::uint64_t outerLimit_;
    };

private:
    [[noreturn]] void Fail(std::uint64_t count, std::string_view what) const;

    InputStream& stream_;
    std::uint64_t base_ = 0;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;
    std::uint64_t limit_ = 0;
};

}  // namespace pfg
