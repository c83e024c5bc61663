/*
 * Runs the prepare command of the CLI as a separate process and checks its exit status, its stderr
 * and the previews it writes. Status 2 stands for wrong usage, 1 for a failure or any reported
 * problem, and 0 for a clean run. Install folders are either laid out by hand or made with
 * make-demo --small and then altered, and the Output tree is compared whole.
 */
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

// The command runs with the temp folder as its working folder.
PrepareRun RunPrepare(const test::TempDir& dir, const std::string& args) {
    return test::RunCli(dir.Path(), "prepare " + args);
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Reads the whole Output tree into a map keyed by path, so two runs can be compared file for file.
std::map<fs::path, std::string> Previews(const fs::path& output) { return test::ReadTree(output); }

TEST(PrepareCommand, WrongUsageExitsWithTwo) {
    test::TempDir dir;
    // Covers no folder, two folders, --seed without a value, with a word or with a negative
    // number, an unknown option and --install-dir without a value; each must exit with 2 and print
    // the usage.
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
    // Only Photos/Portrait exists at first, so the run on the templates folder fails on the
    // missing landscape folder.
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
    // With both photo folders present and no templates, the only message is that there is nothing
    // to process, and the status is still 1.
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
    // The binary is copied into the demo folder so that, with no --install-dir, the folder it runs
    // from serves as the install folder.
    fs::copy_file(PLATEFORGE_CLI_PATH, program);

    const PrepareRun first = test::RunProgram(program, dir.Path(), "prepare --seed 11 " + Quote(demo / "Templates"));
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_TRUE(Contains(first.err, "Processing File: 1 of 8\n")) << first.err;
    EXPECT_TRUE(Contains(first.err, "Completed processing all files\nPrepared 8 of 8 templates; 0 failed. Previews in " +
                                        (demo / "Output").string() + "\n"))
        << first.err;
    // An escape character would start a terminal control sequence; stderr here is a pipe, so none
    // may appear.
    EXPECT_FALSE(Contains(first.err, "\033")) << "no progress bar when stderr is not a terminal";

    std::map<fs::path, std::string> want;
    for (const auto& entry : fs::directory_iterator(demo / "Templates")) {
        // Each stem ends in two three-digit counts: for "side_003_002", substr(size-7, 3) is "003"
        // and substr(size-3, 3) is "002", so stoi gives 3 and 2 and the preview belongs in "3_2".
        const std::string stem = entry.path().stem().string();  // side_LLL_PPP
        const int landscape = std::stoi(stem.substr(stem.size() - 7, 3));
        const int portrait = std::stoi(stem.substr(stem.size() - 3, 3));
        // Only the keys are compared, so the values are left empty.
        want[fs::path(std::to_string(landscape) + "_" + std::to_string(portrait)) / (stem + ".jpg")] = "";
    }
    ASSERT_EQ(want.size(), 8u);
    const auto previews = Previews(demo / "Output");
    ASSERT_EQ(previews.size(), want.size());
    for (const auto& [path, bytes] : previews) EXPECT_TRUE(want.count(path)) << path;

    // The second run names the same folder through --install-dir and uses the same seed; comparing
    // the maps checks both the paths and every byte.
    const PrepareRun second = RunPrepare(dir, "--install-dir " + Quote(demo) + " --seed 11 " + Quote(demo / "Templates"));
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(Previews(demo / "Output"), previews);
}

// Fake, truncated and refused templates and a damaged photo: the batch
// reaches its end, reports each once by path and reason, counts them in its
// summary and exits with 1; the good templates get their previews.
TEST(PrepareCommand, BadTemplatesAndPhotoAreReportedOnceAndTheBatchCompletes) {
    test::TempDir dir;
    const fs::path demo = dir / "demo";
    ASSERT_EQ(test::RunCli(dir.Path(), "make-demo --small " + Quote(demo)).status, 0);
    const fs::path templates = demo / "Templates";
    const fs::path first = fs::directory_iterator(templates)->path();
    const std::string whole = test::ReadFileBytes(first);
    std::ofstream(templates / "a_fake.psd") << "just text";
    // The first third of a real template, so reading breaks partway through the file.
    std::ofstream(templates / "b_truncated.psd", std::ios::binary) << whole.substr(0, whole.size() / 3);
    // 32 bits per channel: the reader refuses the header.
    std::ofstream(templates / "c_refused.psd", std::ios::binary)
        << std::string("8BPS\0\1\0\0\0\0\0\0\0\3\0\0\0\x0A\0\0\0\x0A\0\x20\0\3", 26) << std::string(14, '\0');
    const fs::path photo = demo / "Photos" / "Landscape" / "a_damaged.jpg";
    const std::string jpeg = test::ReadFileBytes(fs::directory_iterator(demo / "Photos" / "Landscape")->path());
    // Every frame draws from a list that holds only the damaged photo first.
    for (const auto& entry : fs::directory_iterator(demo / "Photos" / "Landscape")) fs::remove(entry.path());
    // The first 600 bytes of a good JPEG, so decoding it fails while the other photo still serves.
    std::ofstream(photo, std::ios::binary) << jpeg.substr(0, 600);
    std::ofstream(demo / "Photos" / "Landscape" / "b_good.jpg", std::ios::binary) << jpeg;

    const PrepareRun run = RunPrepare(dir, "--seed 3 --install-dir " + Quote(demo) + " " + Quote(templates));
    EXPECT_EQ(run.status, 1) << run.err;
    struct Expected {
        std::string lead;
        fs::path file;
    };
    const Expected expected[] = {{"Cannot read template file:", templates / "a_fake.psd"},
                                 {"Cannot read template file:", templates / "b_truncated.psd"},
                                 {"Cannot read template file:", templates / "c_refused.psd"},
                                 {"Cannot read sample photo:", photo}};
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.file.string());
        // A report is the lead line, then the full path on its own line, then a one-line reason.
        const std::string message = e.lead + "\n" + e.file.string() + "\n";
        const std::size_t at = run.err.find(message);
        ASSERT_NE(at, std::string::npos) << run.err;
        // Searching again from just past the first hit must find nothing, so each problem is
        // reported exactly once.
        EXPECT_EQ(run.err.find(message, at + 1), std::string::npos) << "reported twice";
        // The reason runs from the end of the message to the next newline; it must be present and
        // must not repeat the file name.
        const std::string reason = run.err.substr(at + message.size(), run.err.find('\n', at + message.size()) - at - message.size());
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(reason.find(e.file.filename().string()), std::string::npos) << "the file is named again: " << reason;
    }
    // Eleven templates are the eight of the demo plus the three bad ones. The damaged photo is
    // counted apart as a picture that could not be read, and the eight good templates still get
    // their previews.
    EXPECT_TRUE(Contains(run.err, "Completed processing all files\nPrepared 8 of 11 templates; 3 failed; 1 picture "
                                  "could not be read. Previews in " +
                                      (demo / "Output").string() + "\n"))
        << run.err;
    EXPECT_EQ(Previews(demo / "Output").size(), 8u);
    // The fake template is left byte for byte as it was.
    EXPECT_EQ(test::ReadFileBytes(templates / "a_fake.psd"), "just text");
}

// The studio folder found by default lacks Photos: the message names the
// folder looked in and suggests --install-dir.
TEST(PrepareCommand, MissingPhotosInTheDefaultStudioFolderSuggestsInstallDir) {
    test::TempDir dir;
    fs::create_directories(dir / "studio");
    fs::create_directories(dir / "templates");
    ::setenv("PLATEFORGE_HOME", (dir / "studio").c_str(), 1);
    const PrepareRun missing = RunPrepare(dir, Quote(dir / "templates"));
    ::unsetenv("PLATEFORGE_HOME");
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(Contains(missing.err, "no Photos folder in " + (dir / "studio").string())) << missing.err;
    EXPECT_TRUE(Contains(missing.err, "--install-dir")) << missing.err;
}

}  // namespace
}  // namespace pfg
