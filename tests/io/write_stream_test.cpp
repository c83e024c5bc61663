/*
 * Checks that the memory and file output streams produce the same bytes for writes, forward seeks
 * and back-patches. Also checks that the file stream handles a write larger than its buffer, and
 * that a write the kernel refuses raises an Io error naming the file. Each file test opens its own
 * descriptor, hands it with the path to FileOutputStream, and closes it only after the stream's
 * scope has ended.
 */
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>

#include "io/error.h"
#include "io/output_stream.h"
#include "support/temp_dir.h"

namespace pfg {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The same sequence through both streams: a gap left by a forward seek reads
// as zeros, patches return to the end, Size counts written bytes only.
void ExerciseStream(OutputStream& s) {
    WriteBE(s, 0x0102, 2);
    // Two bytes written, so the slot for the later patch is offset 2.
    const std::uint64_t slot = s.Position();
    WriteBE(s, 0, 4);
    // Position goes from 6 to 9, but Size stays 6 because the three gap bytes were never written.
    SeekForward(s, 3);
    EXPECT_EQ(s.Position(), 9u);
    EXPECT_EQ(s.Size(), 6u);
    WriteU8(s, 0xAA);
    // The patch overwrites bytes 2 to 5 with DE AD BE EF, and the position goes back to 10 rather
    // than staying at 6.
    PatchBE(s, slot, 0xDEADBEEF, 4);
    EXPECT_EQ(s.Position(), 10u);
    WriteBE(s, 0x0102030405060708ull, 8);
    // Eight more bytes take both Position and Size to 18.
    EXPECT_EQ(s.Size(), 18u);
    s.Flush();
}

// Bytes 6 to 8 are the seek gap and read as zeros.
const Bytes kExpected = {0x01, 0x02, 0xDE, 0xAD, 0xBE, 0xEF, 0, 0, 0, 0xAA, 1, 2, 3, 4, 5, 6, 7, 8};

TEST(OutputStreams, MemoryAndFileAgree) {
    MemoryOutputStream memory;
    ExerciseStream(memory);
    EXPECT_EQ(memory.Data(), kExpected);

    test::TempDir dir;
    const auto path = dir / "out.bin";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    {
        // Scoped so the stream is gone before the descriptor is closed.
        FileOutputStream file(fd, path.string());
        ExerciseStream(file);
    }
    ::close(fd);
    EXPECT_EQ(ReadFile(path), kExpected);
}

TEST(OutputStreams, FileStreamHandlesWritesLargerThanItsBuffer) {
    test::TempDir dir;
    const auto path = dir / "big.bin";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    Bytes big(200000);
    // i * 7 cut to a byte gives a varying pattern, so misplaced or reordered chunks show in the
    // comparison.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7);
    {
        FileOutputStream file(fd, path.string());
        WriteU8(file, 9);
        file.Write(big);
        // Byte 0 was written before the 200,000-byte block, so this patch reaches back before it
        // and turns 9 into 3.
        PatchBE(file, 0, 3, 1);
        file.Flush();
        EXPECT_EQ(file.Size(), big.size() + 1);
    }
    ::close(fd);
    Bytes want = big;
    want.insert(want.begin(), 3);
    EXPECT_EQ(ReadFile(path), want);
}

// A file size limit makes the kernel refuse writes past it, as a full disk would.
TEST(OutputStreams, FailedWriteNamesTheFile) {
    test::TempDir dir;
    const auto path = dir / "limited.bin";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // The default action for SIGXFSZ ends the process. Ignored, the write past the limit fails
    // with an error the stream must report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    try {
        FileOutputStream file(fd, path.string());
        file.Write(Bytes(5000, 1));
        // The refusal may surface at the write or at the flush; both are inside the try.
        file.Flush();
        ADD_FAILURE() << "a write past the limit passed silently";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Io);
        EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    ::close(fd);
}

}  // namespace
}  // namespace pfg
