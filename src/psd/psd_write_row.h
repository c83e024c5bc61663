#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "io/output_stream.h"

namespace pfg {

// The compression field of every channel block this writer packs: PackBits.
constexpr std::uint16_t kPsdPackBits = 1;

// The RowByteCounts table of one channel block (or of the whole merged image
// section) with the two row buffers that every row of the call reuses. The
// table is reserved by seeking past it and patched in one write when the
// block is closed; the encoded rows themselves go straight to the stream.
class PsdRowWriter {
public:
    PsdRowWriter(OutputStream& stream, bool large, std::size_t longestRowBytes);

    // Reserves rowsPerChannel × channels entries at the current position.
    void BeginTable(int rowsPerChannel, int channels);
    // Fills in the reserved table; the stream stays at its end.
    void EndTable();

    // The reused source-row buffer, cut to the given length.
    std::span<std::uint8_t> SourceRow(std::size_t bytes);

    OutputStream& Stream() { return stream_; }
    int EntryBytes() const { return entryBytes_; }

private:
    friend std::span<const std::uint8_t> PackRow(PsdRowWriter& writer, std::span<const std::uint8_t> sourceRow,
                                                 int row, int channel);

    OutputStream& stream_;
    int entryBytes_;
    std::vector<std::uint8_t> source_;
    std::vector<std::uint8_t> encoded_;
    std::uint64_t tableStart_ = 0;
    int rowsPerChannel_ = 0;
    std::vector<std::uint32_t> counts_;
};

// Encodes one source row with PackBits, appends it and records its byte count
// as entry channel × rows + row of the current table.
void PsdWriteRow(PsdRowWriter& writer, std::span<const std::uint8_t> sourceRow, int row, int channel);

// The same, except that the encoded bytes are appended to packed instead of
// the stream, for a caller that writes them later in table order.
void PsdPackRowInto(PsdRowWriter& writer, std::span<const std::uint8_t> sourceRow, int row, int channel,
                    std::vector<std::uint8_t>& packed);

// Encodes the row into the writer's buffer and records its byte count.
std::span<const std::uint8_t> PackRow(PsdRowWriter& writer, std::span<const std::uint8_t> sourceRow, int row,
                                      int channel);

}  // namespace pfg
