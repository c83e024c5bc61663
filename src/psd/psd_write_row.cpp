/*
 * Writes a channel's rows packed with PackBits and fills the row byte count table that precedes
 * them. BeginTable records where the table goes and skips its space. Each PsdWriteRow or
 * PsdPackRowInto then packs one row into the shared encode buffer and stores its count. EndTable
 * seeks back, writes the table and returns to where writing stopped. Calls must follow that order,
 * and the returned packed bytes are valid only until the next row.
 */
#include "psd/psd_write_row.h"

#include <string>

#include "io/error.h"
#include "psd/packbits_encode.h"

namespace pfg {

PsdRowWriter::PsdRowWriter(OutputStream& stream, bool large, std::size_t longestRowBytes)
    : stream_(stream),
      entryBytes_(large ? 4 : 2),
      source_(longestRowBytes),
      encoded_(PackBitsWorstCase(longestRowBytes)) {}

void PsdRowWriter::BeginTable(int rowsPerChannel, int channels) {
    tableStart_ = stream_.Position();
    rowsPerChannel_ = rowsPerChannel;
    // Counts are held channel by channel: all rows of channel 0, then channel 1.
    counts_.assign(static_cast<std::size_t>(rowsPerChannel) * static_cast<std::size_t>(channels), 0);
    SeekForward(stream_, counts_.size() * static_cast<std::uint64_t>(entryBytes_));
}

void PsdRowWriter::EndTable() {
    // Nothing to write when no entries were reserved.
    if (counts_.empty()) return;
    std::vector<std::uint8_t> table;
    table.reserve(counts_.size() * static_cast<std::size_t>(entryBytes_));
    for (std::uint32_t count : counts_) {
        // Each count is written big-endian in entryBytes_ bytes.
        for (int i = entryBytes_ - 1; i >= 0; --i) table.push_back(static_cast<std::uint8_t>(count >> (8 * i)));
    }
    const std::uint64_t back = stream_.Position();
    stream_.Seek(tableStart_);
    stream_.Write(table);
    stream_.Seek(back);
}

std::span<std::uint8_t> PsdRowWriter::SourceRow(std::size_t bytes) {
    if (bytes > source_.size()) {
        throw Error(ErrorKind::Internal, "source row of " + std::to_string(bytes) + " bytes exceeds the " +
                                             std::to_string(source_.size()) + "-byte row buffer");
    }
    return std::span<std::uint8_t>(source_.data(), bytes);
}

std::span<const std::uint8_t> PackRow(PsdRowWriter& writer, std::span<const std::uint8_t> sourceRow, int row,
                                      int channel) {
    // E.g. with 100 rows per channel, row 5 of channel 2 is entry 205.
    const std::size_t index =
        static_cast<std::size_t>(channel) * static_cast<std::size_t>(writer.rowsPerChannel_) +
        static_cast<std::size_t>(row);
    if (row < 0 || channel < 0 || index >= writer.counts_.size()) {
        throw Error(ErrorKind::Internal, "row " + std::to_string(row) + " of channel " + std::to_string(channel) +
                                             " lies outside the row byte count table");
    }
    // A row longer than the source buffer grows the encode buffer to its worst case first.
    if (sourceRow.size() > writer.source_.size()) writer.encoded_.resize(PackBitsWorstCase(sourceRow.size()));
    const std::size_t n = PsdPackBitsRow(sourceRow, writer.encoded_);
    // A PSD table entry is 16 bits: a row that packs beyond it cannot be stored.
    const std::uint64_t entryLimit = writer.entryBytes_ == 2 ? 0xFFFFu : 0xFFFFFFFFu;
    if (n > entryLimit) {
        throw Error(ErrorKind::Limit, writer.stream_.Name() + ": row " + std::to_string(row) + " of channel " +
                                          std::to_string(channel) + " packs to " + std::to_string(n) +
                                          " bytes, more than the " + std::to_string(entryLimit) +
                                          " a row byte count holds; save as .psb");
    }
    writer.counts_[index] = static_cast<std::uint32_t>(n);
    return std::span<const std::uint8_t>(writer.encoded_.data(), n);
}

void PsdWriteRow(PsdRowWriter& writer, std::span<const std::uint8_t> sourceRow, int row, int channel) {
    // Written at once, before the next row reuses the encode buffer.
    writer.Stream().Write(PackRow(writer, sourceRow, row, channel));
}

void PsdPackRowInto(PsdRowWriter& writer, std::span<const std::uint8_t> sourceRow, int row, int channel,
                    std::vector<std::uint8_t>& packed) {
    const std::span<const std::uint8_t> encoded = PackRow(writer, sourceRow, row, channel);
    // Appends to the caller's vector instead of the stream, so rows can be packed ahead of their
    // turn.
    packed.insert(packed.end(), encoded.begin(), encoded.end());
}

}  // namespace pfg
