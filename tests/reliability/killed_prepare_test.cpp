// plateforge-cli prepare killed at a random moment (SIGKILL: no handler, no
// cleanup) must leave every template either exactly as it was or exactly as a
// complete run writes it.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <map>
#include <random>
#include <thread>

#include "cli_process.h"
#include "reliability_documents.h"
#include "support/temp_dir.h"

namespace pfg {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Files = std::map<std::string, test::Bytes>;

Files PsdFiles(const fs::path& folder) {
    Files files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".psd") files[entry.path().filename().string()] = test::ReadBytes(entry.path());
    }
    return files;
}

void CopyTemplates(const Files& files, const fs::path& folder) {
    fs::create_directories(folder);
    for (const auto& [name, bytes] : files) test::WriteBytes(folder / name, bytes);
}

std::vector<std::string> PrepareArgs(const fs::path& install, const fs::path& templates) {
    return {"prepare", "--install-dir", install.string(), "--seed", "7", templates.string()};
}

TEST(KilledPrepare, TemplatesAreOldOrCompleteNeverHalf) {
    test::TempDir dir;
    const fs::path install = dir / "demo";
    ASSERT_EQ(test::RunCli({"make-demo", "--small", install.string()}, dir.Path()).status, 0);
    const Files original = PsdFiles(install / "Templates");
    ASSERT_GE(original.size(), 4u);

    // A complete run gives the expected result and the time a run takes here.
    const fs::path reference = dir / "reference";
    CopyTemplates(original, reference);
    const auto start = Clock::now();
    const test::CliResult full = test::RunCli(PrepareArgs(install, reference), dir.Path());
    const auto fullRun = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    ASSERT_EQ(full.status, 0) << full.err;
    const Files prepared = PsdFiles(reference);
    ASSERT_EQ(prepared.size(), original.size());

    std::mt19937 random(20240501u);
    int killedMidway = 0;
    for (int run = 0; run < 10; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const fs::path folder = dir / ("run" + std::to_string(run));
        CopyTemplates(original, folder);
        const auto delay = std::chrono::microseconds(random() % static_cast<std::uint32_t>(fullRun.count() + 1));
        {
            test::CliProcess prepare(PrepareArgs(install, folder), dir / "killed-stderr.txt");
            std::this_thread::sleep_for(delay);
            prepare.Kill(SIGKILL);
            if (prepare.Wait() == -SIGKILL) ++killedMidway;
        }
        for (const auto& [name, bytes] : PsdFiles(folder)) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(original.count(name)) << "a file the batch should not have made";
            const bool old = bytes == original.at(name);
            const bool complete = bytes == prepared.at(name);
            EXPECT_TRUE(old || complete) << "half-written template";
        }
        EXPECT_EQ(PsdFiles(folder).size(), original.size());
        // A save cut by SIGKILL leaves its hidden temporary file (nothing runs
        // to remove it). It must not pass for a template, and the next save of
        // the same template removes it.
        const test::CliResult rerun = test::RunCli(PrepareArgs(install, folder), dir.Path());
        EXPECT_EQ(rerun.status, 0) << rerun.err;
        EXPECT_EQ(PsdFiles(folder).size(), original.size());
        EXPECT_TRUE(test::TemporaryFiles(folder).empty());
    }
    // The delays spread over a whole run; most must really cut it short.
    EXPECT_GE(killedMidway, 3);
}

}  // namespace
}  // namespace pfg
