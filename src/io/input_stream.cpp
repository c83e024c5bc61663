/*
 * Reads bytes behind one stream interface, either from a file through a 64 KiB window or from a
 * span already in memory. The file stream learns its size once at opening and keeps a logical
 * position apart from the window. Read refills the window only when the position leaves it, and
 * Seek only moves the position. Either stream can open a second reader for another thread, but the
 * file one does so only while the file still matches the identity taken at opening.
 */
#include "io/input_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>

#include "io/error.h"
#include "io/file_identity.h"
#include "io/path_text.h"

namespace pfg {
namespace {

// Large enough that the header walk of a template is one or two reads, small
// enough to keep per-load memory negligible.
constexpr std::size_t kFileBufferBytes = 64 * 1024;

std::string SystemReason() { return std::strerror(errno); }

}  // namespace

FileInputStream::FileInputStream(const std::filesystem::path& file) : path_(file), name_(PathToUtf8(file)) {
    errno = 0;
    file_.reset(std::fopen(file.c_str(), "rb"));
    if (!file_) throw Error(ErrorKind::Io, name_ + ": cannot open for reading: " + SystemReason());
    // The size is taken once, by seeking to the end; Read never goes past it, even if the file
    // grows later.
    if (std::fseek(file_.get(), 0, SEEK_END) != 0) {
        throw Error(ErrorKind::Io, name_ + ": cannot seek: " + SystemReason());
    }
    const long end = std::ftell(file_.get());
    if (end < 0) throw Error(ErrorKind::Io, name_ + ": cannot tell the file size: " + SystemReason());
    size_ = static_cast<std::uint64_t>(end);
    std::rewind(file_.get());
    struct stat status {};
    // Without an identity, OpenAgain refuses, since it could not tell a rewritten file from this
    // one.
    if (fstat(fileno(file_.get()), &status) == 0) identity_ = FileIdentity::FromStatus(status);
}

std::unique_ptr<InputStream> FileInputStream::OpenAgain() const {
    std::unique_ptr<FileInputStream> again;
    try {
        again = std::make_unique<FileInputStream>(path_);
    } catch (const Error&) {
        return nullptr;
    }
    // Rewritten since this stream opened it, even in place at the same size,
    // it would give other threads other bytes.
    if (!identity_ || again->identity_ != identity_) return nullptr;
    return again;
}

void FileInputStream::Fill() {
    buffer_.resize(kFileBufferBytes);
    // Seeks before each fill because Seek only moves position_, not the FILE's own offset.
    if (std::fseek(file_.get(), static_cast<long>(position_), SEEK_SET) != 0) {
        throw Error(ErrorKind::Io, name_ + ": cannot seek to " + std::to_string(position_) + ": " + SystemReason());
    }
    const std::size_t got = std::fread(buffer_.data(), 1, buffer_.size(), file_.get());
    // A short count with no error flag is the end of the file, not a failure.
    if (got < buffer_.size() && std::ferror(file_.get())) {
        throw Error(ErrorKind::Io, name_ + ": read failed at " + std::to_string(position_) + ": " + SystemReason());
    }
    buffer_.resize(got);
    bufferStart_ = position_;
}

std::size_t FileInputStream::Read(std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size() && position_ < size_) {
        // Example: with a window of 65536 bytes from 0, a 10-byte read at 65530 copies 6 bytes,
        // then refills from 65536 for the other 4.
        if (position_ < bufferStart_ || position_ >= bufferStart_ + buffer_.size()) Fill();
        // An empty window means the file ended before size_, so Read returns fewer bytes than
        // asked.
        if (buffer_.empty()) break;
        const std::size_t offset = static_cast<std::size_t>(position_ - bufferStart_);
        const std::size_t n = std::min(out.size() - done, buffer_.size() - offset);
        std::memcpy(out.data() + done, buffer_.data() + offset, n);
        done += n;
        position_ += n;
    }
    return done;
}

void FileInputStream::Seek(std::uint64_t position) { position_ = std::min(position, size_); }

MemoryInputStream::MemoryInputStream(std::span<const std::uint8_t> data, std::string name)
    : data_(data), name_(std::move(name)) {}

std::size_t MemoryInputStream::Read(std::span<std::uint8_t> out) {
    // Seek clamps to the data's size and Read advances by at most what is left, so this
    // subtraction cannot wrap.
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), data_.size() - position_));
    if (n > 0) std::memcpy(out.data(), data_.data() + position_, n);
    position_ += n;
    return n;
}

std::unique_ptr<InputStream> MemoryInputStream::OpenAgain() const {
    return std::make_unique<MemoryInputStream>(data_, name_);
}

void MemoryInputStream::Seek(std::uint64_t position) {
    position_ = std::min<std::uint64_t>(position, data_.size());
}

}  // namespace pfg
