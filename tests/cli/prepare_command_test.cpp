#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>

#include "support/cli_run.h"
#include "support/temp_dir.h"

namespace pfg {
namespace {

namespace fs = std::filesystem;

using PrepareRun = test::CliRun;
using test::Quote;

PrepareRun RunPrepare(const test::TempDir& dir, const std::string& args) {
    return test::RunCli(dir.Path(), "prepare " + args);
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::map<fs::path, std::string> Previews(const fs::path& output) { return test::ReadTree(output); }

TEST(PrepareCommand, WrongUsageExitsWithTwo) {
    test::TempDir dir;
    for (const char* args : {"", "a b", "--seed", "--seed x a", "--seed -1 a", "--bogus a", "--install-dir"}) {
        SCOPED_TRACE(args);
        const PrepareRun run = RunPrepare(dir, args);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(Contains(run.err, "usage: plateforge-cli prepare")) << run.err;
    }
}

TEST(PrepareCommand, FailuresExitWithOne) {
    test::TempDir dir;
    fs::create_directories(dir / "Photos/Portrait");
    fs::create_directories(dir / "templates");
    const std::string install = "--install-dir " + Quote(dir.Path()) + " ";

    PrepareRun run = RunPrepare(dir, install + Quote(dir / "absent"));
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Contains(run.err, "absent")) << run.err;

    run = RunPrepare(dir, install + Quote(dir / "templates"));
    EXPECT_EQ(run.status, 1);  // the landscape folder is missing
    EXPECT_TRUE(Contains(run.err, "Landscape")) << run.err;

    fs::create_directories(dir / "Photos/Landscape");
    run = RunPrepare(dir, install + Quote(dir / "templates"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "There are no Files to Process\n");
}

// The demo at a tenth of its size: every template gets one preview in the
// count folder its name announces, from the program's own folder by default,
// and a seed reproduces the previews byte for byte.
TEST(PrepareCommand, SmallDemoGivesOnePreviewPerTemplate) {
    test::TempDir dir;
    const fs::path demo = dir / "demo";
    ASSERT_EQ(test::RunCli(dir.Path(), "make-demo --small " + Quote(demo)).status, 0);
    const fs::path program = demo / "plateforge-cli";
    fs::copy_file(PLATEFORGE_CLI_PATH, program);

    const PrepareRun first = test::RunProgram(program, dir.Path(), "prepare --seed 11 " + Quote(demo / "Templates"));
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_TRUE(Contains(first.err, "Processing File: 1 of 8\n")) << first.err;
    EXPECT_TRUE(Contains(first.err, "Completed processing all files\n")) << first.err;
    EXPECT_FALSE(Contains(first.err, "\033")) << "no progress bar when stderr is not a terminal";

    std::map<fs::path, std::string> want;
    for (const auto& entry : fs::directory_iterator(demo / "Templates")) {
        const std::string stem = entry.path().stem().string();  // side_LLL_PPP
        const int landscape = std::stoi(stem.substr(stem.size() - 7, 3));
        const int portrait = std::stoi(stem.substr(stem.size() - 3, 3));
        want[fs::path(std::to_string(landscape) + "_" + std::to_string(portrait)) / (stem + ".jpg")] = "";
    }
    ASSERT_EQ(want.size(), 8u);
    const auto previews = Previews(demo / "Output");
    ASSERT_EQ(previews.size(), want.size());
    for (const auto& [path, bytes] : previews) EXPECT_TRUE(want.count(path)) << path;

    const PrepareRun second = RunPrepare(dir, "--install-dir " + Quote(demo) + " --seed 11 " + Quote(demo / "Templates"));
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(Previews(demo / "Output"), previews);
}

}  // namespace
}  // namespace pfg
