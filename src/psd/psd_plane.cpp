#include "psd/psd_plane.h"

#include <algorithm>
#include <string>

#include "io/error.h"
#include "psd/psd_packbits.h"

namespace pfg {

namespace {
constexpr std::uint64_t kMaxDeflateRatio = 1032;
}

std::uint64_t PsdStoredRowBytes(std::uint64_t widthPx, int depth) {
    // widthPx is at most 300 000 and depth at most 16 here, far from overflow.
    return (widthPx * static_cast<std::uint64_t>(depth) + 7) / 8;
}

PsdPlane PsdOpenPlane(PsdByteReader& in, std::uint16_t compression, std::uint64_t rows,
                      std::uint64_t storedRowBytes, int depth, bool wideCounts, const PsdLimits& limits,
                      bool tolerateShort) {
    // An unknown code has no rows to read: the plane would be allocated and
    // left blank, a whole canvas from a few bytes.
    if (compression > kPsdZipPredicted) {
        throw Error(ErrorKind::Format, in.Name() + ": compression " + std::to_string(compression) +
                                           " is unknown (0 to 3 are raw, PackBits, zip and zip with prediction)");
    }
    PsdPlane plane;
    plane.compression = compression;
    plane.tolerateShort = tolerateShort;
    if (compression == kPsdPackBits) {
        const std::uint64_t entryBytes = wideCounts ? 4 : 2;
        std::uint64_t readable = rows;
        if (rows > in.Remaining() / entryBytes) {
            if (!tolerateShort) in.Require(rows * entryBytes, "row byte counts");
            readable = in.Remaining() / entryBytes;
            plane.cutShort = true;
        }
        plane.RowByteCounts.assign(static_cast<std::size_t>(rows), 0);
        std::uint64_t packedBytes = 0;
        for (std::uint64_t i = 0; i < readable; ++i) {
            plane.RowByteCounts[i] = wideCounts ? in.U32("row byte count") : in.U16("row byte count");
            packedBytes += plane.RowByteCounts[i];
        }
        // Rows that cannot all be there are a truncation, found before the
        // pixels are allocated rather than after most of them are decoded.
        if (!tolerateShort) in.Require(packedBytes, "PackBits rows");
        return plane;
    }
    plane.computedRowBytes = storedRowBytes;
    // The pixels are allocated before the first row is read, so a plane whose
    // data cannot be there must fail now: raw rows need every byte, and
    // deflate expands at most 1032-fold. Without this a few bytes claiming a
    // 30 000 x 30 000 canvas would take gigabytes before the truncation shows.
    const std::uint64_t planeBytes = rows * storedRowBytes;  // both bounded far below 2^32 each
    if (compression == kPsdRaw && !tolerateShort) in.Require(planeBytes, "raw rows");
    if (compression == kPsdZip || compression == kPsdZipPredicted) {
        if (!tolerateShort) in.Require((planeBytes + kMaxDeflateRatio - 1) / kMaxDeflateRatio, "zip data");
        plane.zip = std::make_unique<PsdZipRows>(in, in.Remaining(), compression == kPsdZipPredicted, depth,
                                                 limits.zipChunkBytes);
    }
    return plane;
}

std::uint64_t PsdRowsPresent(const PsdByteReader& in, const PsdPlane& plane, std::uint64_t rows) {
    const std::uint64_t left = in.Remaining();
    if (plane.compression == kPsdPackBits) {
        if (plane.cutShort) return 0;  // the count table itself ran out: no row is read
        std::uint64_t used = 0;
        const std::uint64_t listed = std::min<std::uint64_t>(rows, plane.RowByteCounts.size());
        for (std::uint64_t i = 0; i < listed; ++i) {
            used += plane.RowByteCounts[i];
            if (used > left) return i;
        }
        return listed;
    }
    if (plane.computedRowBytes == 0) return rows;
    const bool inflating = plane.compression == kPsdZip || plane.compression == kPsdZipPredicted;
    // left x 1032 stays below 2^64: left is a file size.
    const std::uint64_t reachable = inflating ? left * kMaxDeflateRatio : left;
    return std::min(rows, reachable / plane.computedRowBytes);
}

void PsdReadRow(PsdByteReader& in, PsdPlane& plane, std::span<std::uint8_t> buffer) {
    std::uint64_t n = plane.computedRowBytes;
    if (plane.compression == kPsdPackBits) {
        n = plane.cursor < plane.RowByteCounts.size() ? plane.RowByteCounts[plane.cursor] : 0;
    }
    ++plane.cursor;
    if (plane.cutShort) return;
    const bool inflating = plane.compression == kPsdZip || plane.compression == kPsdZipPredicted;
    if (plane.tolerateShort && !inflating && n > in.Remaining()) {
        plane.cutShort = true;
        return;
    }
    switch (plane.compression) {
        case kPsdRaw: {
            const std::uint64_t keep = std::min<std::uint64_t>(n, buffer.size());
            in.Read(buffer.first(static_cast<std::size_t>(keep)), "raw row");
            in.Skip(n - keep, "raw row");
            break;
        }
        case kPsdPackBits: {
            in.Require(n, "PackBits row");
            plane.packed.resize(static_cast<std::size_t>(n));
            in.Read(plane.packed, "PackBits row");
            UnpackBits(plane.packed, buffer);
            break;
        }
        case kPsdZip:
        case kPsdZipPredicted:
            plane.zip->NextRow(buffer);
            break;
        default:
            break;
    }
}

}  // namespace pfg
