/*
 * Saves layered documents to memory streams and to files in a temporary folder and checks what
 * each save leaves behind: the order of progress and finish events, even when a write fails, a
 * composite that equals the drawn document, the version chosen from the extension, and how an
 * existing file is replaced while its permissions and a symlink to it are kept. A lock held with
 * flock and a file-size limit set with setrlimit reproduce a busy file and a full disk. A failed
 * save must leave the old file, the recorded file name and the layers as they were, with no
 * temporary file left behind.
 */
#include <sys/file.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <thread>

#include "imaging/layer_drawing.h"
#include "io/atomic_file_writer.h"
#include "io/error.h"
#include "psd/psd_saver.h"
#include "psd/write_test_documents.h"
#include "support/temp_dir.h"

namespace pfg {
namespace {

using test::AddLayer;
using test::Bytes;
using test::SetBase;

// Keeps every reported percentage in order and counts finish calls, so tests can check both the
// sequence and that finishing happens once.
struct RecordingEvents : DocumentEvents {
    std::vector<int> progress;
    int finished = 0;
    void OnProgress(int percent) override { progress.push_back(percent); }
    void OnFinishWork() override { ++finished; }
};

// Fails once more than limit bytes have been written, as a full disk would.
class FailingStream : public MemoryOutputStream {
public:
    explicit FailingStream(std::uint64_t limit) : MemoryOutputStream("failing stream"), limit_(limit) {}
    // The check runs before appending, so the stream never holds more than limit bytes, and the
    // save sees an Io error partway through.
    void Write(std::span<const std::uint8_t> bytes) override {
        if (Position() + bytes.size() > limit_) throw Error(ErrorKind::Io, "failing stream: disk full");
        MemoryOutputStream::Write(bytes);
    }

private:
    std::uint64_t limit_;
};

// Base plus three layers makes four, matching the four quarter steps of the first progress run;
// the mask layer is hidden and the last layer is at half opacity.
void BuildFourLayers(LayeredDocument& doc) {
    SetBase(doc, 12, 9);
    AddLayer(doc, 2, 1, 5, 4).Name = "photo";
    Layer& mask = AddLayer(doc, 1, 1, 6, 5, PixelFormat::pf8g);
    mask.IsMask = true;
    mask.Visible = false;
    AddLayer(doc, 6, 5, 3, 3).Opacity = 0.5;
}

Bytes ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::filesystem::path& p, const Bytes& data) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

std::size_t FileCount(const std::filesystem::path& dir) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

TEST(WriteSave, ProgressThenHundredThenFinish) {
    LayeredDocument doc;
    BuildFourLayers(doc);
    RecordingEvents events;
    doc.SetEvents(&events);
    MemoryOutputStream stream;
    SaveToStreamPSD(doc, stream);
    // Four layers give 0, 25, 50, 75; then a second run of three steps gives 0, 33, 66 (100 / 3
    // truncated) before the closing 100.
    EXPECT_EQ(events.progress, (std::vector<int>{0, 25, 50, 75, 0, 33, 66, 100}));
    EXPECT_EQ(events.finished, 1);
}

TEST(WriteSave, StreamFailingPartWayStillFinishes) {
    LayeredDocument doc;
    BuildFourLayers(doc);
    RecordingEvents events;
    doc.SetEvents(&events);
    // 300 bytes fails early in the save, yet progress must still end at 100 and finish must fire
    // exactly once, so the exception path still reports completion.
    FailingStream stream(300);
    EXPECT_THROW(SaveToStreamPSD(doc, stream), Error);
    ASSERT_FALSE(events.progress.empty());
    EXPECT_EQ(events.progress.back(), 100);
    EXPECT_EQ(events.finished, 1);
}

// The file's composite is the document drawn the way a flatten draws it.
TEST(WriteSave, MergedImageIsTheDrawnDocument) {
    LayeredDocument doc;
    BuildFourLayers(doc);
    const LayerImage drawn = DrawLayers(doc);
    MemoryOutputStream stream;
    SaveToStreamPSD(doc, stream);
    const auto psd = test::ParseWrittenPsd(stream.Data());
    ASSERT_EQ(psd.columns, static_cast<std::uint32_t>(drawn.Width()));
    ASSERT_EQ(psd.rows, static_cast<std::uint32_t>(drawn.Height()));
    for (int y = 0; y < drawn.Height(); ++y) {
        for (int x = 0; x < drawn.Width(); ++x) {
            // Only the red row is compared: the drawn image holds blue, green, red, so red is byte
            // x × 3 + 2.
            ASSERT_EQ(psd.merged.rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)], drawn.Row(y)[x * 3 + 2]);
        }
    }
}

TEST(WriteSave, VersionFromExtensionAndFileRecordedAfterSuccess) {
    test::TempDir dir;
    struct Case {
        std::string name;
        int version;
    };
    // The extension is matched regardless of case: .psb gives version 2, anything else gives 1;
    // byte 5 is the low byte of the 2-byte big-endian version after the 4-byte signature.
    for (const Case& c : {Case{"a.PSB", 2}, Case{"b.psb", 2}, Case{"c.psd", 1}, Case{"d.Psd", 1}, Case{"noext", 1}}) {
        SCOPED_TRACE(c.name);
        LayeredDocument doc;
        SetBase(doc, 3, 2);
        SaveToFilePSD(doc, dir / c.name);
        const Bytes bytes = ReadFile(dir / c.name);
        ASSERT_GE(bytes.size(), 6u);
        EXPECT_EQ(bytes[5], c.version);
        EXPECT_EQ(doc.Params().FileName, (dir / c.name).string());
        EXPECT_EQ(doc.Params().FileType, kFileTypePsd);
        EXPECT_NO_THROW(test::ParseWrittenPsd(bytes));
    }
    // Exactly the five saved files remain, so no temporary file survives a successful save.
    EXPECT_EQ(FileCount(dir.Path()), 5u);
}

TEST(WriteSave, ReplacesWholeContentAndKeepsPermissionBits) {
    test::TempDir dir;
    const auto path = dir / "template.psd";
    // The old content is far longer than the new file, so any tail left after the replacement
    // would make the comparison fail.
    WriteFile(path, Bytes(100000, 0x55));
    std::filesystem::permissions(path, std::filesystem::perms(0640));
    LayeredDocument doc;
    SetBase(doc, 3, 2);
    SaveToFilePSD(doc, path);
    MemoryOutputStream memory;
    LayeredDocument again;
    SetBase(again, 3, 2);
    // Turned off so the stream save writes the same version as the .psd path and the bytes can be
    // compared whole.
    again.Params().PSD_LargeDocumentFormat = false;
    SaveToStreamPSD(again, memory);
    EXPECT_EQ(ReadFile(path), memory.Data());
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0640));
    EXPECT_EQ(FileCount(dir.Path()), 1u);
}

// Replacing by rename must not turn a link to a template into a plain file.
TEST(WriteSave, SavingThroughSymlinkReplacesTheLinkedFile) {
    test::TempDir dir;
    const auto real = dir / "real.psd";
    const auto link = dir / "link.psd";
    WriteFile(real, Bytes(10, 1));
    std::filesystem::create_symlink(real, link);
    LayeredDocument doc;
    SetBase(doc, 2, 2);
    SaveToFilePSD(doc, link);
    // The link must still be a link, the new PSD must land in the file it points to, and the
    // folder must hold just those two entries.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_NO_THROW(test::ParseWrittenPsd(ReadFile(real)));
    EXPECT_EQ(FileCount(dir.Path()), 2u);
}

TEST(WriteSave, TargetsThatCannotBeCreated) {
    test::TempDir dir;
    const auto readOnly = dir / "locked.psd";
    const Bytes old(64, 7);
    WriteFile(readOnly, old);
    std::filesystem::permissions(readOnly, std::filesystem::perms(0444));
    struct Case {
        std::filesystem::path path;
        std::string reason;
    };
    // A read-only file, a missing parent folder and a folder given as the target; each error reads
    // Cannot create file "<path>". followed by the system's reason text.
    const std::vector<Case> cases = {{readOnly, "Permission denied"},
                                     {dir / "missing" / "x.psd", "No such file or directory"},
                                     {dir.Path(), "Is a directory"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        LayeredDocument doc;
        SetBase(doc, 2, 2);
        doc.Params().FileName = "before";
        RecordingEvents events;
        doc.SetEvents(&events);
        try {
            SaveToFilePSD(doc, c.path);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + c.path.string() + "\". " + c.reason);
        }
        EXPECT_EQ(doc.Params().FileName, "before");
        // The base layer still lacks alpha, which shows the document was not changed before the
        // target failed to open.
        EXPECT_FALSE(doc.Layers(0).Image.HasAlpha()) << "layers changed before the file was created";
    }
    // The read-only file keeps its bytes, and the missing folder is not created.
    EXPECT_EQ(ReadFile(readOnly), old);
    EXPECT_EQ(FileCount(dir.Path()), 1u);
}

// A second run over the same folder waits for the first one's save of a file
// instead of failing at once, and says who holds the file when it gives up.
TEST(WriteSave, FileHeldByAnotherSaveIsWaitedForThenRefused) {
    test::TempDir dir;
    const auto path = dir / "busy.psd";
    WriteFile(path, Bytes(10, 1));
    // An exclusive flock on a separate descriptor stands in for another save holding the file.
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    try {
        // The 200 ms wait runs out while the lock is still held, and the message reports that
        // wait.
        AtomicFileWriter writer(path, std::chrono::milliseconds(200));
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot create file \"" + path.string() + "\". Another program holds the file (waited 200 ms)");
    }
    EXPECT_EQ(ReadFile(path), Bytes(10, 1));
    EXPECT_EQ(FileCount(dir.Path()), 1u);

    // The lock is dropped after 300 ms, so the save below only succeeds if it waits at least that
    // long instead of failing at once.
    std::thread release([fd] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::close(fd);
    });
    LayeredDocument doc;
    SetBase(doc, 2, 2);
    EXPECT_NO_THROW(SaveToFilePSD(doc, path));
    release.join();
    // The content changed and there is still one file, so the replacement happened in place of the
    // old one.
    EXPECT_NE(ReadFile(path), Bytes(10, 1));
    EXPECT_EQ(FileCount(dir.Path()), 1u);
}

// A file size limit makes writes fail part way through, like a full disk.
TEST(WriteSave, WriteFailingPartWayKeepsTheOldFile) {
    test::TempDir dir;
    const auto path = dir / "template.psd";
    const Bytes old(500, 9);
    WriteFile(path, old);
    LayeredDocument doc;
    SetBase(doc, 300, 200);
    test::FillPattern(doc.Layers(0).Image, 3);
    doc.Params().FileName = "before";
    RecordingEvents events;
    doc.SetEvents(&events);

    // A 20000-byte size limit is smaller than the 300×200 patterned image's file, so a write fails
    // partway through; SIGXFSZ is ignored so the process gets a write error instead of being
    // killed.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 20000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string message;
    try {
        SaveToFilePSD(doc, path);
    } catch (const Error& e) {
        message = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    // The message must name the target path.
    EXPECT_NE(message.find(path.string()), std::string::npos) << message;
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(FileCount(dir.Path()), 1u) << "temporary file left behind";
    EXPECT_EQ(doc.Params().FileName, "before");
    // Finish is still reported once after the failed file save.
    EXPECT_EQ(events.finished, 1);
}

}  // namespace
}  // namespace pfg
