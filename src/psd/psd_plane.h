#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "psd/psd_byte_reader.h"
#include "psd/psd_limits.h"
#include "psd/psd_zip_rows.h"

namespace pfg {

enum PsdCompression : std::uint16_t { kPsdRaw = 0, kPsdPackBits = 1, kPsdZip = 2, kPsdZipPredicted = 3 };

// The stored rows of one plane (or, for the merged composite, of all planes in
// a row): the compression code, the byte count of every row, and the cursor of
// the next row. For zip the rows come from one inflating stream instead.
struct PsdPlane {
    std::uint16_t compression = kPsdRaw;
    std::vector<std::uint64_t> RowByteCounts;  // PackBits only
    std::uint64_t computedRowBytes = 0;         // every other code
    std::size_t cursor = 0;
    std::vector<std::uint8_t> packed;           // reused for every PackBits row
    std::unique_ptr<PsdZipRows> zip;
    // Set for a merged composite that may end early: rows past the end of the
    // data are left as they are instead of raising an error.
    bool tolerateShort = false;
    bool cutShort = false;
};

// Reads what follows a compression code: the row byte counts for PackBits
// (2 bytes each in version 1, 4 in version 2), or computed counts of
// storedRowBytes for every other code. For zip the compressed data runs to the
// end of the reader's current section. rows is checked against the bytes left
// before the table is allocated.
PsdPlane PsdOpenPlane(PsdByteReader& in, std::uint16_t compression, std::uint64_t rows,
                      std::uint64_t storedRowBytes, int depth, bool wideCounts, const PsdLimits& limits,
                      bool tolerateShort = false);

// Reads the row at the cursor into buffer and advances the cursor. Raw rows
// longer than the buffer are cut; PackBits rows unpack into the buffer and
// leave its end as it was when they come short; unknown codes read nothing.
void PsdReadRow(PsdByteReader& in, PsdPlane& plane, std::span<std::uint8_t> buffer);

// How many of the plane's first `rows` rows the bytes left in the reader can
// hold, for a plane that may end early: raw rows need every byte, PackBits rows
// their stored counts, and deflate expands at most 1032-fold. Whatever is
// allocated for such a plane is sized by this, never by the declared size.
std::uint64_t PsdRowsPresent(const PsdByteReader& in, const PsdPlane& plane, std::uint64_t rows);

// Bytes of one stored row: (width x depth + 7) / 8, checked in 64 bits.
std::uint64_t PsdStoredRowBytes(std::uint64_t widthPx, int depth);

}  // namespace pfg
