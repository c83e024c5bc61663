#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "psd/psd_byte_reader.h"

namespace pfg {

// Inflates one zip-compressed plane (compression 2, or 3 with prediction) row
// by row. Compressed input is pulled from the reader in chunks, never beyond
// compressedBytes, so the plane costs one chunk and one row of memory.
class PsdZipRows {
public:
    PsdZipRows(PsdByteReader& reader, std::uint64_t compressedBytes, bool prediction, int depth,
               std::uint64_t chunkBytes);
    ~PsdZipRows();
    PsdZipRows(const PsdZipRows&) = delete;
    PsdZipRows& operator=(const PsdZipRows&) = delete;

    // Fills row with the next out.size() bytes of the plane. Data that ends
    // early or does not inflate raises ErrorKind::Format with zlib's text.
    void NextRow(std::span<std::uint8_t> row);

private:
    struct Stream;
    void Undo8BitPrediction(std::span<std::uint8_t> row) const;
    void Undo16BitPrediction(std::span<std::uint8_t> row) const;

    PsdByteReader& reader_;
    std::uint64_t compressedLeft_;
    bool prediction_;
    int depth_;
    std::vector<std::uint8_t> chunk_;
    std::unique_ptr<Stream> stream_;
};

}  // namespace pfg
