// A save cut short at any byte must leave the template as it was, and a save
// that completes must leave the new one whole: never half a file, never a
// stray temporary file.
#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "io/atomic_file_writer.h"
#include "io/error.h"
#include "io/file_bytes.h"
#include "io/output_stream.h"
#include "psd/psd_loader.h"
#include "psd/psd_saver.h"
#include "reliability_documents.h"
#include "support/temp_dir.h"

namespace pfg {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

// Passes bytes on to the real file until its budget is spent, then fails as
// a full disk would, part way through the write that crosses the budget.
class FailingOutputStream : public OutputStream {
public:
    FailingOutputStream(OutputStream& target, std::uint64_t budget) : target_(target), budget_(budget) {}
    void Write(std::span<const std::uint8_t> bytes) override {
        const std::uint64_t room = budget_ - std::min(budget_, written_);
        if (bytes.size() > room) {
            target_.Write(bytes.first(static_cast<std::size_t>(room)));
            written_ = budget_;
            throw Error(ErrorKind::Io, "Cannot write file \"" + target_.Name() + "\". No space left on device");
        }
        target_.Write(bytes);
        written_ += bytes.size();
    }
    void Seek(std::uint64_t position) override { target_.Seek(position); }
    std::uint64_t Position() const override { return target_.Position(); }
    std::uint64_t Size() const override { return target_.Size(); }
    void Flush() override { target_.Flush(); }
    const std::string& Name() const override { return target_.Name(); }

private:
    OutputStream& target_;
    std::uint64_t budget_;
    std::uint64_t written_ = 0;
};

// SaveToFilePSD's own sequence with a stream that gives out after `budget` bytes.
bool SaveWithBudget(LayeredDocument& document, const fs::path& file, std::uint64_t budget) {
    AtomicFileWriter writer(file);
    FailingOutputStream failing(writer.Stream(), budget);
    try {
        SaveToStreamPSD(document, failing);
    } catch (const Error&) {
        return false;
    }
    writer.Commit();
    return true;
}

LayeredDocument LoadLayers(const fs::path& file) {
    LayeredDocument document;
    document.Params().PSD_LoadLayers = true;
    LoadFromFilePSD(document, file);
    return document;
}

struct SaveCase {
    fs::path file;
    Bytes before;
    LayeredDocument edited;
    Bytes expected;  // what a complete save writes
};

// A template on disk and an edited version of it that a save would write.
SaveCase MakeCase(const test::TempDir& dir, const std::string& name) {
    SaveCase c{dir / name, {}, test::AlbumPage(64, 48), {}};
    SaveToFilePSD(c.edited, c.file);
    c.before = test::ReadBytes(c.file);
    c.edited.Layers(1).Opacity = 0.98;
    c.edited.Layers(3).Name = "edited";
    const fs::path reference = dir / ("reference-" + name);
    SaveToFilePSD(c.edited, reference);
    c.expected = test::ReadBytes(reference);
    fs::remove(reference);
    return c;
}

TEST(InterruptedSave, StreamFailingAfterAnyByteLeavesOldTemplate) {
    test::TempDir dir;
    for (const char* name : {"page.psd", "page.psb"}) {
        SCOPED_TRACE(name);
        SaveCase c = MakeCase(dir, name);
        ASSERT_NE(c.before, c.expected);
        const std::uint64_t size = c.expected.size();
        const std::uint64_t stride = std::max<std::uint64_t>(1, size / 150);
        for (std::uint64_t budget = 0; budget < size; budget += (budget < 64 ? 1 : stride)) {
            SCOPED_TRACE(budget);
            EXPECT_FALSE(SaveWithBudget(c.edited, c.file, budget));
            ASSERT_EQ(test::ReadBytes(c.file), c.before);
            ASSERT_TRUE(test::TemporaryFiles(dir.Path()).empty());
        }
        // Patched lengths are written twice, so a complete save writes more than its size.
        ASSERT_TRUE(SaveWithBudget(c.edited, c.file, UINT64_MAX));
        EXPECT_EQ(test::ReadBytes(c.file), c.expected);
        EXPECT_TRUE(test::SameLayers(LoadLayers(c.file), c.edited));
        EXPECT_TRUE(test::TemporaryFiles(dir.Path()).empty());
    }
}

// The real write path with a real short write: the file size limit makes the
// system refuse bytes past N (EFBIG), as a full disk refuses them. Run in a
// child so the limit and the ignored SIGXFSZ stay there.
int SaveInChildWithFileSizeLimit(LayeredDocument& document, const fs::path& file, rlim_t limitBytes) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{limitBytes, limitBytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        int code = 3;
        try {
            SaveToFilePSD(document, file);
            code = 0;
        } catch (const Error& e) {
            code = std::string(e.what()).find(file.string()) != std::string::npos ? 1 : 2;
        } catch (...) {
            code = 4;
        }
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST(InterruptedSave, ShortWritesOfTheSystemLeaveOldTemplate) {
    test::TempDir dir;
    SaveCase c = MakeCase(dir, "page.psd");
    // Bigger than the writer's 64 KiB buffer, so failures come both from
    // buffered writes and from the final flush.
    c.edited.Layers(0).Image.Allocate(400, 300, PixelFormat::pf24RGB);
    for (std::size_t i = 0; i < c.edited.Layers(0).Image.Pixels().size(); ++i) {
        c.edited.Layers(0).Image.Pixels()[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
    }
    const fs::path reference = dir / "reference.psd";
    SaveToFilePSD(c.edited, reference);
    c.expected = test::ReadBytes(reference);
    fs::remove(reference);
    const std::uint64_t size = c.expected.size();
    ASSERT_GT(size, 3u * 65536u);
    for (std::uint64_t limit : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{4096}, std::uint64_t{65535},
                                std::uint64_t{65536}, std::uint64_t{65537}, size / 2, size - 1}) {
        SCOPED_TRACE(limit);
        EXPECT_EQ(SaveInChildWithFileSizeLimit(c.edited, c.file, limit), 1) << "expected an error naming the file";
        ASSERT_EQ(test::ReadBytes(c.file), c.before);
        EXPECT_TRUE(test::TemporaryFiles(dir.Path()).empty());
    }
    EXPECT_EQ(SaveInChildWithFileSizeLimit(c.edited, c.file, size), 0);
    EXPECT_EQ(test::ReadBytes(c.file), c.expected);
    EXPECT_TRUE(test::TemporaryFiles(dir.Path()).empty());
}

// What a killed run leaves (temporary files no longer locked) goes with the
// next write into the same folder, whichever file it writes and whichever
// writer: the template save and the picture writer alike. A temporary file
// still locked by a live writer stays, and so do the user's own hidden files.
TEST(InterruptedSave, NextWriteIntoTheFolderRemovesLeftoversOfKilledRuns) {
    struct Writer {
        std::string name;
        std::function<void(SaveCase&)> write;
    };
    const std::vector<Writer> writers = {
        {"template save", [](SaveCase& c) { SaveToFilePSD(c.edited, c.file); }},
        {"picture write", [](SaveCase& c) { WriteFileReplacing(c.file.parent_path() / "preview.jpg", c.before); }},
    };
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.name);
        test::TempDir dir;
        SaveCase c = MakeCase(dir, "page.psd");
        const fs::path stale = dir / ".page.psd.k1lled00.tmp";
        const fs::path otherStale = dir / ".other.jpg.k1lled00.tmp";
        const fs::path live = dir / ".page.psd.l1ve0000.tmp";
        const fs::path users = dir / ".notes.tmp";
        for (const fs::path& file : {stale, otherStale, live, users}) test::WriteBytes(file, c.before);
        const int liveFd = ::open(live.c_str(), O_RDONLY);
        ASSERT_GE(liveFd, 0);
        ASSERT_EQ(::flock(liveFd, LOCK_EX | LOCK_NB), 0);
        writer.write(c);
        ::close(liveFd);
        EXPECT_FALSE(fs::exists(stale));
        EXPECT_FALSE(fs::exists(otherStale));
        EXPECT_TRUE(fs::exists(live));
        EXPECT_TRUE(fs::exists(users));
    }
}

}  // namespace
}  // namespace pfg
