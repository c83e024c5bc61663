#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/cli_run.h"
#include "support/temp_dir.h"

namespace pfg {
namespace {

namespace fs = std::filesystem;

using test::CliRun;
using test::Quote;

// Both batch commands parse their shared options by one rule: the same
// wrong value gives the same message and the usage status from each.
TEST(BatchCommandOptions, PrepareAndSpreadsRefuseTheSameValuesInTheSameWords) {
    test::TempDir dir;
    struct Case {
        std::string options;
        std::string problem;
    };
    const Case cases[] = {
        {"--seed x", "--seed takes a whole number from 0 to 18446744073709551615, not 'x'"},
        {"--jobs 0", "--jobs takes a whole number from 1 to 256, not '0'"},
        {"--shard 2/1", "--shard takes K/N with 1 <= K <= N, not '2/1'"},
        {"--jobs", "--jobs needs a value"},
        {"--verbose", "unknown option '--verbose'"},
    };
    for (const char* command : {"prepare", "spreads"}) {
        const std::string folders = std::string(command) == "prepare" ? "a" : "a b c";
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(command) + " " + c.options);
            const CliRun run = test::RunCli(dir.Path(), std::string(command) + " " + folders + " " + c.options);
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(run.err.rfind("plateforge-cli " + std::string(command) + ": " + c.problem + "\n\nusage:", 0), 0u)
                << run.err;
        }
    }
}

// The studio folder found by default must hold Photos for either batch; the
// message names the folder and what --install-dir should point at.
TEST(BatchCommandOptions, DefaultStudioFolderWithoutPhotosIsRefusedByBothCommands) {
    test::TempDir dir;
    fs::create_directories(dir / "studio");
    for (const char* folder : {"left", "right", "out"}) fs::create_directories(dir / folder);
    ::setenv("PLATEFORGE_HOME", (dir / "studio").c_str(), 1);
    const CliRun prepare = test::RunCli(dir.Path(), "prepare " + Quote(dir / "left"));
    const CliRun spreads =
        test::RunCli(dir.Path(), "spreads " + Quote(dir / "left") + " " + Quote(dir / "right") + " " + Quote(dir / "out"));
    ::unsetenv("PLATEFORGE_HOME");
    for (const CliRun& run : {prepare, spreads}) {
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("no Photos folder in " + (dir / "studio").string() +
                               ", the studio folder found by default; give --install-dir DIR"),
                  std::string::npos)
            << run.err;
    }
    EXPECT_NE(spreads.err.find("holds\nBackground, Photos/Landscape and Photos/Portrait\n"), std::string::npos)
        << spreads.err;
}

}  // namespace
}  // namespace pfg
