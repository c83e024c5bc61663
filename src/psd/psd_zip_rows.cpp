/*
 * Inflates a plane's zip data row by row through one zlib stream. Compressed bytes come from the
 * reader one chunk at a time, and compressedLeft_ counts what is still unread. Each NextRow call
 * fills the caller's row from the stream and then undoes horizontal prediction in place when it
 * was asked for. Rows must be requested in plane order, because the stream carries on from where
 * the last row stopped.
 */
#include "psd/psd_zip_rows.h"

#include <algorithm>
#include <string>

#include <zlib.h>

#include "io/error.h"

namespace pfg {

// Holds the zlib state behind a pointer. open records whether inflateInit succeeded, and ended
// records that zlib has reported the end of the data.
struct PsdZipRows::Stream {
    z_stream z{};
    bool open = false;
    bool ended = false;
    ~Stream() {
        if (open) inflateEnd(&z);
    }
};

PsdZipRows::PsdZipRows(PsdByteReader& reader, std::uint64_t compressedBytes, bool prediction, int depth,
                       std::uint64_t chunkBytes)
    : reader_(reader),
      compressedLeft_(compressedBytes),
      prediction_(prediction),
      depth_(depth),
      chunk_(static_cast<std::size_t>(std::min<std::uint64_t>(chunkBytes, compressedBytes))),
      stream_(std::make_unique<Stream>()) {
    // When init fails the constructor throws while open is still false, so the destructor of
    // Stream skips inflateEnd on a stream that never started.
    if (inflateInit(&stream_->z) != Z_OK) {
        throw Error(ErrorKind::Internal, reader.Name() + ": zlib could not start: " +
                                             (stream_->z.msg ? stream_->z.msg : "out of memory"));
    }
    stream_->open = true;
}

PsdZipRows::~PsdZipRows() = default;

// Output goes straight into the caller's row. Input left over in the chunk stays in z and feeds
// the next row.
void PsdZipRows::NextRow(std::span<std::uint8_t> row) {
    z_stream& z = stream_->z;
    z.next_out = row.data();
    z.avail_out = static_cast<uInt>(row.size());
    while (z.avail_out > 0) {
        if (stream_->ended) {
            throw Error(ErrorKind::Format, reader_.Name() + ": zip channel data ends before its last row");
        }
        // The chunk is refilled only once zlib has used all of it, and never with more than
        // compressedLeft_ bytes, so reading stays inside this plane's data.
        if (z.avail_in == 0 && compressedLeft_ > 0) {
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(chunk_.size(), compressedLeft_));
            reader_.Read(std::span(chunk_.data(), n), "zip channel data");
            compressedLeft_ -= n;
            z.next_in = chunk_.data();
            z.avail_in = static_cast<uInt>(n);
        }
        // zlib can reach the end of its data exactly as the row fills. Only a later call that
        // still needs bytes then throws at the ended check.
        const int status = inflate(&z, Z_NO_FLUSH);
        if (status == Z_STREAM_END) {
            stream_->ended = true;
        } else if (status == Z_BUF_ERROR && z.avail_in == 0 && compressedLeft_ == 0) {
            throw Error(ErrorKind::Format, reader_.Name() + ": zip channel data ends before its last row");
        } else if (status != Z_OK && status != Z_BUF_ERROR) {
            throw Error(ErrorKind::Format, reader_.Name() + ": zip channel data does not inflate: " +
                                               (z.msg ? z.msg : std::to_string(status)));
        }
    }
    // Prediction is undone only after the whole row has been inflated, because each sample needs
    // its left neighbour already restored.
    if (!prediction_) return;
    if (depth_ == 16) {
        Undo16BitPrediction(row);
    } else {
        Undo8BitPrediction(row);
    }
}

// Prediction stores each sample as the difference to its left neighbour
// within the row, modulo the sample size.
void PsdZipRows::Undo8BitPrediction(std::span<std::uint8_t> row) const {
    // Each byte adds the already restored byte before it. Example: stored 10, 5, 250 become 10,
    // 15, 9 (265 mod 256).
    for (std::size_t i = 1; i < row.size(); ++i) row[i] = static_cast<std::uint8_t>(row[i] + row[i - 1]);
}

void PsdZipRows::Undo16BitPrediction(std::span<std::uint8_t> row) const {
    // Samples are big-endian pairs starting at byte 0. An odd trailing byte is left as it is.
    // Example: 01 00 | 00 05 gives 0x0100 + 0x0005, so the second sample becomes 01 05.
    for (std::size_t i = 2; i + 1 < row.size(); i += 2) {
        const unsigned previous = (unsigned{row[i - 2]} << 8) | row[i - 1];
        const unsigned value = ((unsigned{row[i]} << 8) | row[i + 1]) + previous;
        row[i] = static_cast<std::uint8_t>(value >> 8);
        row[i + 1] = static_cast<std::uint8_t>(value);
    }
}

}  // namespace pfg
