/*
 * Checks the bytes of the three-line description file: the left name, the right name and the
 * background name each end in CR LF. The background loses its last four bytes. Text is held in the
 * Windows-1252 code page unless some name cannot be put in it, in which case the whole file is
 * UTF-8 behind a byte-order mark. It also checks that writing replaces an older file and that a
 * failed write raises an Io error naming the path.
 */
#include "spreads/description_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "io/error.h"
#include "support/temp_dir.h"

namespace pfg {
namespace {

// Opens in binary mode so the CR LF pairs come back exactly as written, with no text-mode
// translation.
std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(DescriptionFile, ThreeCrLfLinesInWindows1252) {
    // The background drops its last four bytes, so "Beach.jpg" becomes "Beach".
    EXPECT_EQ(DescriptionFileBytes("L_002_001", "R_001_003", "Beach.jpg"), "L_002_001\r\nR_001_003\r\nBeach\r\n");
    // "Café" and "€" are one byte each in the studio's code page.
    EXPECT_EQ(DescriptionFileBytes("Caf\xC3\xA9_001_001", "\xE2\x82\xAC_001_001", "sea?.jpg"),
              "Caf\xE9_001_001\r\n\x80_001_001\r\nsea?\r\n");
    // Empty names still give their CR LF lines. "x.jp" is exactly four bytes past its first
    // character, so it leaves only an empty third line.
    EXPECT_EQ(DescriptionFileBytes("", "", "x.jp"), "\r\n\r\n\r\n");
}

// A name the code page cannot hold would turn into '?' and name no file: the
// whole file goes to UTF-8 behind a byte-order mark instead.
TEST(DescriptionFile, NamesOutsideWindows1252MakeAUtf8FileWithBom) {
    // Every input is UTF-8, and want is the exact byte string expected back.
    struct Case {
        const char* name;
        const char* left;
        const char* right;
        const char* background;
        const char* want;
    };
    // The bytes after a BOM are the inputs unchanged. A right name that is not valid UTF-8 also
    // goes this way and keeps its 0xFF byte.
    const Case cases[] = {
        {"chineseBackground", "Caf\xC3\xA9_001_001", "R_000_001", "\xE4\xB8\xAD.jpg",
         "\xEF\xBB\xBF" "Caf\xC3\xA9_001_001\r\nR_000_001\r\n\xE4\xB8\xAD\r\n"},
        {"greekLeft", "\xCE\xB1_001_001", "R", "b.jpg", "\xEF\xBB\xBF\xCE\xB1_001_001\r\nR\r\nb\r\n"},
        {"malformedRight", "L", "bad\xFF", "b.jpg", "\xEF\xBB\xBFL\r\nbad\xFF\r\nb\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DescriptionFileBytes(c.left, c.right, c.background), c.want);
    }
}

TEST(DescriptionFile, OverwritesWithExactlyTheThreeLines) {
    test::TempDir dir;
    const auto file = dir / "1_1.ini";
    // The old content is longer than the new three lines, so any tail left from it would show in
    // the comparison.
    std::ofstream(file) << "an older and much longer description that must not survive\n";
    WriteDescriptionFile(file, "left", "right", "bg.jpg");
    EXPECT_EQ(ReadBytes(file), "left\r\nright\r\nbg\r\n");
}

TEST(DescriptionFile, UnwritablePathRaisesIoNamingTheFile) {
    test::TempDir dir;
    // A folder standing at the file's path, and a file whose parent folder does not exist, are two
    // ways for the open to fail.
    std::filesystem::create_directory(dir / "2_5.ini");
    for (const auto& file : {dir / "2_5.ini", dir / "missing" / "1_1.ini"}) {
        SCOPED_TRACE(file.string());
        try {
            WriteDescriptionFile(file, "l", "r", "b.jpg");
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.Kind(), ErrorKind::Io);
            // The message must carry the full path that failed, not only its file name.
            EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace pfg
