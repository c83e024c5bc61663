// plateforge-cli prepare stopped by SIGINT or SIGTERM finishes the template in
// hand and ends with where it stopped, the summary and 128 + the signal; and
// two runs over one folder at once both get through.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <map>
#include <thread>

#include "cli_process.h"
#include "reliability_documents.h"
#include "support/temp_dir.h"

namespace pfg {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, test::Bytes>;

// Every file below root whose name marks a temporary file of the atomic writer.
std::vector<fs::path> TemporaryFilesBelow(const fs::path& root) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_directory()) {
            for (const fs::path& file : test::TemporaryFiles(entry.path())) found.push_back(file);
        }
    }
    for (const fs::path& file : test::TemporaryFiles(root)) found.push_back(file);
    return found;
}

// The small demo with its templates copied `copies` times, so a run lasts long
// enough to be stopped part way.
class StoppedPrepare : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(test::RunCli({"make-demo", "--small", install_.string()}, dir_.Path()).status, 0);
        std::vector<fs::path> originals;
        for (const auto& entry : fs::directory_iterator(install_ / "Templates")) originals.push_back(entry.path());
        for (int copy = 1; copy < kCopies; ++copy) {
            for (const fs::path& file : originals) {
                fs::copy_file(file, install_ / "Templates" / (std::to_string(copy) + file.filename().string()));
            }
        }
        for (const auto& entry : fs::directory_iterator(install_ / "Templates")) {
            original_[entry.path().filename().string()] = test::ReadBytes(entry.path());
        }
    }

    std::vector<std::string> Args(const std::string& jobs) const {
        return {"prepare", "--install-dir", install_.string(), "--seed", "7", "--jobs", jobs,
                (install_ / "Templates").string()};
    }

    static constexpr int kCopies = 6;
    test::TempDir dir_;
    fs::path install_ = dir_ / "demo";
    Files original_;
};

std::string ReadText(const fs::path& file) {
    const test::Bytes bytes = test::ReadBytes(file);
    return std::string(bytes.begin(), bytes.end());
}

TEST_F(StoppedPrepare, SignalStopsAfterTheTemplateInHandWithoutTemporaryFiles) {
    struct Case {
        const char* name;
        int signal;
        std::string jobs;
        int status;
    };
    const Case cases[] = {{"sigint", SIGINT, "1", 130}, {"sigterm", SIGTERM, "1", 143}, {"sigintJobs2", SIGINT, "2", 130}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [name, bytes] : original_) test::WriteBytes(install_ / "Templates" / name, bytes);
        fs::remove_all(install_ / "Output");
        const fs::path errFile = dir_ / (std::string(c.name) + ".txt");
        int status = 0;
        {
            test::CliProcess prepare(Args(c.jobs), errFile);
            // Stop once the third template is under way.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (ReadText(errFile).find("Processing File: 3 of") == std::string::npos &&
                   std::chrono::steady_clock::now() < giveUp) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            prepare.Kill(c.signal);
            status = prepare.Wait();
        }
        const std::string err = ReadText(errFile);
        EXPECT_EQ(status, c.status) << err;
        const std::size_t at = err.find("Stopped after template ");
        ASSERT_NE(at, std::string::npos) << err;
        EXPECT_EQ(err.find("Completed processing all files"), std::string::npos) << err;
        const std::size_t stoppedAfter = std::stoul(err.substr(at + 23));
        const std::size_t total = original_.size();
        EXPECT_LT(stoppedAfter, total);
        EXPECT_NE(err.find("Prepared " + std::to_string(stoppedAfter) + " of " + std::to_string(total) +
                           " templates; 0 failed; " + std::to_string(total - stoppedAfter) + " not processed."),
                  std::string::npos)
            << err;
        EXPECT_TRUE(TemporaryFilesBelow(install_).empty());
        // Templates are processed in sorted order: the ones after the stop are untouched.
        std::size_t index = 0;
        for (const auto& [name, bytes] : original_) {
            if (index++ < stoppedAfter) continue;
            EXPECT_EQ(test::ReadBytes(install_ / "Templates" / name), bytes) << name;
        }
    }
}

// The second run waits for the first one's save of a template instead of
// failing with "Resource temporarily unavailable".
TEST_F(StoppedPrepare, TwoRunsOnOneFolderBothSucceed) {
    const fs::path firstErr = dir_ / "first.txt";
    const fs::path secondErr = dir_ / "second.txt";
    int first = 0;
    int second = 0;
    {
        test::CliProcess a(Args("1"), firstErr);
        test::CliProcess b(Args("1"), secondErr);
        first = a.Wait();
        second = b.Wait();
    }
    EXPECT_EQ(first, 0) << ReadText(firstErr);
    EXPECT_EQ(second, 0) << ReadText(secondErr);
    EXPECT_TRUE(TemporaryFilesBelow(install_).empty());
}

}  // namespace
}  // namespace pfg
