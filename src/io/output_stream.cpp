/*
 * Writes bytes either to a growing vector or, through a 64 KiB buffer, to a file descriptor with
 * positioned writes, and adds big-endian helpers on top. The file stream keeps pending bytes that
 * belong at bufferStart_, so its position is bufferStart_ plus the buffer's length. Flush, a seek
 * elsewhere or a write too large for the buffer hands them to WriteAt, which records the furthest
 * byte written and starts write-back every 8 MiB.
 */
#include "io/output_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "io/error.h"

namespace pfg {

namespace {

[[noreturn]] void ThrowWriteError(const std::string& name, int errorNumber) {
    throw Error(ErrorKind::Io, "Cannot write file \"" + name + "\". " + std::strerror(errorNumber));
}

void CheckEnd(const std::string& name, std::uint64_t position, std::size_t count) {
    // Written as a subtraction so the test itself cannot overflow: at position max − 3, a count of
    // 4 is refused.
    if (count > std::numeric_limits<std::uint64_t>::max() - position) {
        throw Error(ErrorKind::Limit, name + ": write of " + std::to_string(count) + " bytes at offset " +
                                          std::to_string(position) + " runs past the largest offset");
    }
}

}  // namespace

void MemoryOutputStream::Write(std::span<const std::uint8_t> bytes) {
    CheckEnd(name_, position_, bytes.size());
    const std::uint64_t end = position_ + bytes.size();
    if (end > data_.max_size()) {
        throw Error(ErrorKind::Limit, name_ + ": " + std::to_string(end) + " bytes do not fit in memory");
    }
    if (position_ == data_.size()) {
        // Appending: no zeros written first only to be overwritten.
        data_.insert(data_.end(), bytes.begin(), bytes.end());
    } else {
        // A write after a seek past the end grows the vector, and resize fills the gap with zeros.
        if (end > data_.size()) data_.resize(static_cast<std::size_t>(end));
        std::copy(bytes.begin(), bytes.end(), data_.begin() + static_cast<std::ptrdiff_t>(position_));
    }
    position_ = end;
}

FileOutputStream::FileOutputStream(int fd, std::string name) : fd_(fd), name_(std::move(name)) {
    buffer_.reserve(kBufferBytes);
    // Writing begins after any bytes the file already holds.
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    if (end < 0) ThrowWriteError(name_, errno);
    bufferStart_ = static_cast<std::uint64_t>(end);
    flushedSize_ = bufferStart_;
    writeBackFrom_ = bufferStart_;
}

void FileOutputStream::Write(std::span<const std::uint8_t> bytes) {
    CheckEnd(name_, Position(), bytes.size());
    if (buffer_.size() + bytes.size() > kBufferBytes) Flush();
    // The earlier Flush has emptied the buffer whenever this branch runs, so the large block lands
    // after the pending bytes, in order.
    if (bytes.size() >= kBufferBytes) {
        WriteAt(bufferStart_, bytes);
        bufferStart_ += bytes.size();
        return;
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

void FileOutputStream::Seek(std::uint64_t position) {
    // Any other seek flushes first, because the buffer only holds bytes that follow bufferStart_
    // without a gap.
    if (position == Position()) return;
    Flush();
    bufferStart_ = position;
}

std::uint64_t FileOutputStream::Size() const {
    // Pending bytes may reach past what is flushed; with an empty buffer, a bare seek past the end
    // does not count.
    return buffer_.empty() ? flushedSize_ : std::max(flushedSize_, Position());
}

void FileOutputStream::Flush() {
    if (buffer_.empty()) return;
    WriteAt(bufferStart_, buffer_);
    bufferStart_ += buffer_.size();
    buffer_.clear();
}

void FileOutputStream::WriteAt(std::uint64_t position, std::span<const std::uint8_t> bytes) {
    if (position > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
        throw Error(ErrorKind::Limit, name_ + ": offset " + std::to_string(position) + " is beyond the file system's");
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
                                   static_cast<off_t>(position + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ThrowWriteError(name_, errno);
        // pwrite returns 0 only when nothing more can be written: report it as a full device.
        if (n == 0) ThrowWriteError(name_, ENOSPC);
        done += static_cast<std::size_t>(n);
    }
    flushedSize_ = std::max(flushedSize_, position + bytes.size());
    // Example: with writeBackFrom_ at 0, the write that brings flushedSize_ to 8 MiB or more
    // starts write-back of everything up to it.
    if (flushedSize_ - writeBackFrom_ >= kWriteBackBytes) StartWriteBack(flushedSize_);
}

void FileOutputStream::StartWriteBack(std::uint64_t end) {
#ifdef __linux__
    // Only a hint: the data is flushed for good before the rename in any case,
    // so a refusal (a file system without write-back) changes nothing.
    ::sync_file_range(fd_, static_cast<off_t>(writeBackFrom_), static_cast<off_t>(end - writeBackFrom_),
                      SYNC_FILE_RANGE_WRITE);
#endif
    // Moved on even when the hint is unsupported or the platform is not Linux, so the same range
    // is not asked for again.
    writeBackFrom_ = end;
}

void WriteU8(OutputStream& stream, std::uint8_t value) { stream.Write(std::span<const std::uint8_t>(&value, 1)); }

void WriteBE(OutputStream& stream, std::uint64_t value, int widthBytes) {
    std::uint8_t bytes[8];
    const int width = std::clamp(widthBytes, 1, 8);
    // Most significant byte first: 0x1234 at width 2 gives 0x12 0x34, and at width 4 gives 0x00
    // 0x00 0x12 0x34.
    for (int i = 0; i < width; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * (width - 1 - i)));
    stream.Write(std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(width)));
}

void WriteBytes(OutputStream& stream, std::span<const std::uint8_t> bytes) { stream.Write(bytes); }

void WriteAscii(OutputStream& stream, const char* text) {
    stream.Write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text), std::strlen(text)));
}

void PatchBE(OutputStream& stream, std::uint64_t position, std::uint64_t value, int widthBytes) {
    const std::uint64_t back = stream.Position();
    stream.Seek(position);
    WriteBE(stream, value, widthBytes);
    stream.Seek(back);
}

void SeekForward(OutputStream& stream, std::uint64_t count) {
    // Checked first so that a skip cannot wrap the position round to a small offset.
    CheckEnd(stream.Name(), stream.Position(), count);
    stream.Seek(stream.Position() + count);
}

}  // namespace pfg
