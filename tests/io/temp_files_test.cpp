#include "io/temp_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace pfg {
namespace {

// Writers in one folder sweep each other's leftovers: a sweep must never take
// the temporary file of a live writer, even in the moment between its
// creation and its lock (parallel saves of a batch met this as "No such file
// or directory" at their rename).
TEST(TempFiles, SweepsNeverTakeALiveWritersFile) {
    test::TempDir dir;
    std::atomic<int> lost{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                std::filesystem::path temp;
                const int fd = CreateLockedTempFile(dir / ("page" + std::to_string(t) + ".psd"), temp);
                ASSERT_GE(fd, 0);
                RemoveStaleTempFiles(dir.Path());
                struct stat info {};
                if (::fstat(fd, &info) != 0 || info.st_nlink == 0 || !std::filesystem::exists(temp)) ++lost;
                ::unlink(temp.c_str());
                ::close(fd);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(lost.load(), 0);
}

}  // namespace
}  // namespace pfg
