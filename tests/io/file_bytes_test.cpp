#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "io/file_bytes.h"
#include "support/temp_dir.h"

namespace pfg {
namespace {

namespace fs = std::filesystem;

void Write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Replace(const fs::path& file, const std::string& text) {
    WriteFileReplacing(file, std::vector<std::uint8_t>(text.begin(), text.end()));
}

unsigned Mode(const fs::path& file) {
    struct stat st {};
    EXPECT_EQ(::stat(file.c_str(), &st), 0);
    return st.st_mode & 07777;
}

// Previews, thumbnails and description files are replaced by the same writer
// as saved templates: the replaced file's permissions stay, whatever they were.
TEST(WriteFileReplacing, KeepsThePermissionsOfTheFileItReplaces) {
    test::TempDir dir;
    for (unsigned mode : {0600u, 0640u, 0664u}) {
        SCOPED_TRACE(mode);
        const fs::path file = dir / ("page" + std::to_string(mode) + ".jpg");
        Write(file, "old");
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        Replace(file, "new");
        EXPECT_EQ(Read(file), "new");
        EXPECT_EQ(Mode(file), mode);
    }
}

TEST(WriteFileReplacing, ReplacesTheFileALinkNamesAndKeepsTheLink) {
    test::TempDir dir;
    fs::create_directories(dir / "real");
    Write(dir / "real" / "page.jpg", "old");
    fs::create_symlink(dir / "real" / "page.jpg", dir / "page.jpg");
    Replace(dir / "page.jpg", "new");
    EXPECT_TRUE(fs::is_symlink(dir / "page.jpg"));
    EXPECT_EQ(Read(dir / "real" / "page.jpg"), "new");
}

// A run killed mid-write leaves its temporary file; the next write into that
// folder removes it, also when what it writes is a new file.
TEST(WriteFileReplacing, RemovesLeftoversOfKilledWritesWhenWritingANewFile) {
    test::TempDir dir;
    const fs::path leftover = dir / ".page.jpg.abcd1234.tmp";
    Write(leftover, "half");
    Replace(dir / "other.jpg", "new");
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_EQ(Read(dir / "other.jpg"), "new");
}

}  // namespace
}  // namespace pfg
