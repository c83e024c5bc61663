#include "io/input_stream.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <string>

#include "support/temp_dir.h"

namespace pfg {
namespace {

void Write(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// Threads that decode a file's parts each open it again; only the version the
// first stream read may be opened, or they would decode other bytes.
TEST(FileInputStream, OpensAgainOnlyTheVersionItReads) {
    struct Case {
        std::string name;
        std::function<void(const std::filesystem::path&)> change;
        bool opens;
    };
    const Case cases[] = {
        {"untouched", [](const std::filesystem::path&) {}, true},
        {"rewritten in place, same size",
         [](const std::filesystem::path& file) {
             Write(file, "abcdeFGH");
             // Set apart from the first version however coarse the clock.
             const timespec later[2] = {{0, UTIME_OMIT}, {2000000000, 0}};
             ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), later, 0), 0);
         },
         false},
        {"grown", [](const std::filesystem::path& file) { Write(file, "abcdefgh and more"); }, false},
        {"replaced by another file",
         [](const std::filesystem::path& file) {
             Write(file.string() + ".new", "abcdefgh");
             std::filesystem::rename(file.string() + ".new", file);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const auto file = dir / "page.psd";
        Write(file, "abcdefgh");
        FileInputStream stream(file);
        c.change(file);
        EXPECT_EQ(stream.OpenAgain() != nullptr, c.opens);
    }
}

}  // namespace
}  // namespace pfg
