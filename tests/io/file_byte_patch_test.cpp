// Single bytes changed where they stand: the file stays the same file, and a
// file that changed since it was read, or that another writer holds, is not
// touched at all.
#include "io/file_byte_patch.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <fstream>

#include "io/error.h"
#include "io/file_bytes.h"
#include "support/psd_test_builder.h"
#include "support/temp_dir.h"

namespace pfg {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::operator+;

// The eight bytes every test starts from. Each patch gives an offset, the byte expected there now
// and the byte to write: offset 1 goes from 20 to 252 and offset 6 from 70 to 249, which yields
// kPatched.
const Bytes kOriginal{10, 20, 30, 40, 50, 60, 70, 80};
const std::vector<BytePatch> kPatches{{1, 20, 252}, {6, 70, 249}};
const Bytes kPatched{10, 252, 30, 40, 50, 60, 249, 80};

Bytes Read(const fs::path& file) { return ReadFileBytes(file, 1 << 20); }

// Writes into the existing file, keeping its inode, as an editor saving in place does.
void Overwrite(const fs::path& file, const Bytes& bytes) {
    // Opening with in and out together neither truncates nor creates, so the bytes go into the
    // existing inode and any bytes past the written ones stay. Out alone would truncate the file
    // first.
    std::ofstream(file, std::ios::binary | std::ios::in | std::ios::out)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Sets the modification time back, so that a change made within the same
// clock tick as the file's creation still shows, and so that a change can
// hide behind the old time.
void SetModified(const fs::path& file, std::int64_t seconds) {
    // Access and modification time both get the same whole second, with zero nanoseconds.
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

// Every test starts from the eight original bytes, with the modification time set to 1'600'000'000
// and the identity captured in loaded_, as though the file had just been read.
class PatchFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(file_, std::ios::binary).write(reinterpret_cast<const char*>(kOriginal.data()), 8);
        SetModified(file_, 1'600'000'000);
        // The identity is taken after the time is set, so it holds that time. A later Overwrite
        // stamps the current time, which differs from it.
        loaded_ = FileIdentity::Of(file_);
    }

    // Declared before file_ because members initialise in declaration order, and file_'s
    // initialiser uses dir_.
    test::TempDir dir_;
    fs::path file_ = dir_ / "page.psd";
    FileIdentity loaded_;
};

TEST_F(PatchFile, WritesOnlyTheBytesAndKeepsTheFile) {
    const fs::path link = dir_ / "hard-link.psd";
    fs::create_hard_link(file_, link);
    ASSERT_EQ(::chmod(file_.c_str(), 0640), 0);
    // The identity is taken again after the hard link and the chmod, so these deliberate changes
    // belong to the loaded state and are not seen as changes since reading.
    loaded_ = FileIdentity::Of(file_);
    // This can fail on a file system without user attributes. The attribute check below then runs
    // only when the attribute was set.
    const bool hasAttribute = ::setxattr(file_.c_str(), "user.designer", "kept", 4, 0) == 0;
    std::vector<std::size_t> progress;
    // An empty result means the patch went through. The callback is called once per patch with the
    // running count, giving {1, 2} for the two patches.
    EXPECT_FALSE(PatchFileBytes(file_, loaded_, kPatches, [&](std::size_t n) { progress.push_back(n); }));
    EXPECT_EQ(Read(file_), kPatched);
    EXPECT_EQ(Read(link), kPatched) << "the hard link sees the change: same inode";
    EXPECT_EQ(progress, (std::vector<std::size_t>{1, 2}));
    struct stat status{};
    ASSERT_EQ(::stat(file_.c_str(), &status), 0);
    // The same inode, the 0640 mode, two links and the kept attribute show that the bytes went
    // into the file itself. A replacement renamed over the path would have its own inode and only
    // one link.
    EXPECT_EQ(status.st_ino, loaded_.inode);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(status.st_nlink, 2u);
    if (hasAttribute) {
        char value[8] = {};
        EXPECT_EQ(::getxattr(file_.c_str(), "user.designer", value, sizeof value), 4);
        EXPECT_EQ(std::string(value), "kept");
    }
}

// Each case changes the file after it was loaded. The patch must return a reason naming that
// change and leave the bytes exactly as the change left them.
TEST_F(PatchFile, AChangedFileIsNotWrittenAndTheReasonSaysWhy) {
    struct Case {
        const char* name;
        void (*change)(const fs::path&);
        const char* reason;
    };
    const Case cases[] = {
        {"saved again in place",
         [](const fs::path& f) { Overwrite(f, {10, 20, 30, 41, 50, 60, 70, 80}); }, "modified again"},
        {"grown", [](const fs::path& f) { Overwrite(f, kOriginal + Bytes{90}); }, "size went from 8 to 9 bytes"},
        {"replaced by a new file",
         [](const fs::path& f) {
             // A file with identical bytes is renamed over the path, so size and content still
             // match and only the file's identity shows the swap.
             const fs::path other = f.parent_path() / "new.psd";
             std::ofstream(other, std::ios::binary).write(reinterpret_cast<const char*>(kOriginal.data()), 8);
             fs::rename(other, f);
         },
         "another file has taken its place"},
        {"a byte changed behind the old time",
         [](const fs::path& f) {
             // Byte 6 becomes 71 and the time is set back to the loaded one, so size and time both
             // match. Only the check of each patch's expected old byte (70) catches this case.
             Overwrite(f, {10, 20, 30, 40, 50, 60, 71, 80});
             SetModified(f, 1'600'000'000);
         },
         "byte at offset 6 is no longer 70"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs again for each case: it truncates the file back to the original bytes and
        // time and takes loaded_ again, so the cases do not see each other's changes.
        SetUp();
        c.change(file_);
        // Taken before the patch, so the final comparison proves nothing was written over the
        // change.
        const Bytes changed = Read(file_);
        const auto reason = PatchFileBytes(file_, loaded_, kPatches);
        ASSERT_TRUE(reason);
        EXPECT_NE(reason->find(c.reason), std::string::npos) << *reason;
        EXPECT_EQ(Read(file_), changed);
    }
}

TEST_F(PatchFile, AFileChangedToTheNewBytesAlreadyNeedsNothing) {
    // Another run over the same folder tagged it first.
    EXPECT_FALSE(PatchFileBytes(file_, loaded_, kPatches));
    // The first call already wrote the new bytes. The new time makes the file differ from loaded_
    // in more than the patched bytes.
    SetModified(file_, 1'700'000'000);
    EXPECT_FALSE(PatchFileBytes(file_, loaded_, kPatches));
    EXPECT_EQ(Read(file_), kPatched);
    struct stat status{};
    ASSERT_EQ(::stat(file_.c_str(), &status), 0);
    // Another write would stamp the current time. Keeping 1'700'000'000 shows the second call
    // found every byte already at its new value and wrote nothing.
    EXPECT_EQ(status.st_mtim.tv_sec, 1'700'000'000) << "written again";
}

// Unlike a changed file, which yields a reason, these cases throw an Io error.
TEST_F(PatchFile, RefusalsRaiseAndWriteNothing) {
    {
        SCOPED_TRACE("another writer holds the file");
        // A separate open file description holds an exclusive flock. Locks on distinct
        // descriptions conflict even within one process, so the patch cannot take its own.
        const int other = ::open(file_.c_str(), O_RDONLY);
        ASSERT_GE(other, 0);
        ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
        try {
            // The last argument limits the wait for the lock to 100 ms, and the message reports
            // that figure.
            PatchFileBytes(file_, loaded_, kPatches, {}, std::chrono::milliseconds(100));
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.Kind(), ErrorKind::Io);
            EXPECT_NE(std::string(e.what()).find("Cannot write file \"" + DisplayPath(file_) +
                                                 "\". Another program holds the file (waited 100 ms)"),
                      std::string::npos)
                << e.what();
        }
        ::close(other);
        EXPECT_EQ(Read(file_), kOriginal);
    }
    {
        SCOPED_TRACE("read-only, also for root");
        // The identity is taken again after the chmod, so the refusal comes from the read-only
        // mode and not from a changed file.
        ASSERT_EQ(::chmod(file_.c_str(), 0444), 0);
        loaded_ = FileIdentity::Of(file_);
        try {
            PatchFileBytes(file_, loaded_, kPatches);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.Kind(), ErrorKind::Io);
            EXPECT_NE(std::string(e.what()).find("Permission denied"), std::string::npos) << e.what();
        }
        EXPECT_EQ(Read(file_), kOriginal);
    }
}

}  // namespace
}  // namespace pfg
