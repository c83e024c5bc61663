#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "io/file_identity.h"

namespace pfg {

// A seekable source of bytes. Read returns the number of bytes delivered,
// fewer than asked only at the end of the data; I/O failures raise pfg::Error.
class InputStream {
public:
    virtual ~InputStream() = default;
    virtual std::size_t Read(std::span<std::uint8_t> out) = 0;
    virtual void Seek(std::uint64_t position) = 0;
    virtual std::uint64_t Position() const = 0;
    virtual std::uint64_t Size() const = 0;
    // Names the data in error messages (a file name, or what the memory holds).
    virtual const std::string& Name() const = 0;
    // A second stream over the same bytes with a position of its own, for a
    // second thread; nothing when the data cannot be reached twice.
    virtual std::unique_ptr<InputStream> OpenAgain() const { return nullptr; }
};

// A file opened for reading through a buffer, so that the many small reads of
// a PSD's headers do not each become a system call.
class FileInputStream : public InputStream {
public:
    // Raises ErrorKind::Io naming the file and the system's reason.
    explicit FileInputStream(const std::filesystem::path& file);

    // The file opened again by its path; nothing when that is no longer the
    // version of the file this stream reads (replaced, or written since).
    std::unique_ptr<InputStream> OpenAgain() const override;

    std::size_t Read(std::span<std::uint8_t> out) override;
    void Seek(std::uint64_t position) override;
    std::uint64_t Position() const override { return position_; }
    std::uint64_t Size() const override { return size_; }
    const std::string& Name() const override { return name_; }

private:
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    void Fill();

    std::unique_ptr<std::FILE, FileCloser> file_;
    std::filesystem::path path_;
    std::string name_;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;          // logical position of the reader
    std::uint64_t bufferStart_ = 0;       // file offset of buffer_[0]
    std::vector<std::uint8_t> buffer_;    // bytes from bufferStart_ on
    std::optional<FileIdentity> identity_;  // of the version opened; none when the system would not tell
};

// Bytes already in memory. The span must outlive the stream.
class MemoryInputStream : public InputStream {
public:
    MemoryInputStream(std::span<const std::uint8_t> data, std::string name);

    std::size_t Read(std::span<std::uint8_t> out) override;
    void Seek(std::uint64_t position) override;
    std::uint64_t Position() const override { return position_; }
    std::uint64_t Size() const override { return data_.size(); }
    const std::string& Name() const override { return name_; }
    std::unique_ptr<InputStream> OpenAgain() const override;

private:
    std::span<const std::uint8_t> data_;
    std::string name_;
    std::uint64_t position_ = 0;
};

}  // namespace pfg
