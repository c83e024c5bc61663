#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pfg {

// A seekable byte sink. Every failure (including a short write) raises
// pfg::Error naming the destination, so a full disk can never pass silently.
class OutputStream {
public:
    virtual ~OutputStream() = default;
    virtual void Write(std::span<const std::uint8_t> bytes) = 0;
    // May go past the end: the gap reads as zeros once something is written after it.
    virtual void Seek(std::uint64_t position) = 0;
    virtual std::uint64_t Position() const = 0;
    // One past the last byte written so far; a seek alone does not extend it.
    virtual std::uint64_t Size() const = 0;
    virtual void Flush() = 0;
    // The file (or a description of the destination) that error messages name.
    virtual const std::string& Name() const = 0;
};

// Grows a byte vector; used by tests and for blocks assembled before writing.
class MemoryOutputStream : public OutputStream {
public:
    explicit MemoryOutputStream(std::string name = "memory stream") : name_(std::move(name)) {}
    void Write(std::span<const std::uint8_t> bytes) override;
    void Seek(std::uint64_t position) override { position_ = position; }
    std::uint64_t Position() const override { return position_; }
    std::uint64_t Size() const override { return data_.size(); }
    void Flush() override {}
    const std::string& Name() const override { return name_; }
    const std::vector<std::uint8_t>& Data() const { return data_; }
    // Empties the stream for reuse; the memory already touched stays with it.
    void Clear() {
        data_.clear();
        position_ = 0;
    }
    void Reserve(std::size_t bytes) { data_.reserve(bytes); }

private:
    std::string name_;
    std::vector<std::uint8_t> data_;
    std::uint64_t position_ = 0;
};

// Buffered writes to an open file descriptor, which the stream does not own.
// name is the path that error messages give.
class FileOutputStream : public OutputStream {
public:
    FileOutputStream(int fd, std::string name);
    ~FileOutputStream() override = default;
    FileOutputStream(const FileOutputStream&) = delete;
    FileOutputStream& operator=(const FileOutputStream&) = delete;

    void Write(std::span<const std::uint8_t> bytes) override;
    void Seek(std::uint64_t position) override;
    std::uint64_t Position() const override { return bufferStart_ + buffer_.size(); }
    std::uint64_t Size() const override;
    void Flush() override;
    const std::string& Name() const override { return name_; }

private:
    void WriteAt(std::uint64_t position, std::span<const std::uint8_t> bytes);

    // Starts the system's write-back of what is already written.
    void StartWriteBack(std::uint64_t end);

    static constexpr std::size_t kBufferBytes = 1 << 16;
    // Write-back is started every this many bytes, so that the flush before a
    // save's rename finds most of the file already on its way to the disk.
    static constexpr std::uint64_t kWriteBackBytes = 8ull << 20;
    int fd_;
    std::uint64_t writeBackFrom_ = 0;  // first byte whose write-back has not been started
    std::string name_;
    std::vector<std::uint8_t> buffer_;  // pending bytes that belong at bufferStart_
    std::uint64_t bufferStart_ = 0;
    std::uint64_t flushedSize_ = 0;  // end of the data already handed to the system
};

// Big-endian primitives of the PSD writer. Widths are 1, 2, 4 or 8 bytes.
void WriteU8(OutputStream& stream, std::uint8_t value);
void WriteBE(OutputStream& stream, std::uint64_t value, int widthBytes);
void WriteBytes(OutputStream& stream, std::span<const std::uint8_t> bytes);
void WriteAscii(OutputStream& stream, const char* text);
// Writes the value at a recorded position and returns to where the stream was.
void PatchBE(OutputStream& stream, std::uint64_t position, std::uint64_t value, int widthBytes);
void SeekForward(OutputStream& stream, std::uint64_t count);

}  // namespace pfg
