// plateforge-cli installed by root into a folder only root may write, run by
// an ordinary user with no flags: both batches work in the user's own studio
// folder, which the first run sets up from what the install ships.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "support/cli_run.h"
#include "support/temp_dir.h"

namespace pfg {
namespace {

namespace fs = std::filesystem;
using test::Quote;

constexpr char kSetpriv[] = "/usr/bin/setpriv";
constexpr int kNobody = 65534;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::size_t CountFiles(const fs::path& root, const std::string& extension) {
    std::size_t count = 0;
    if (!fs::is_directory(root)) return 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        count += entry.is_regular_file() && entry.path().extension() == extension ? 1 : 0;
    }
    return count;
}

void GiveTo(const fs::path& root, uid_t user) {
    ASSERT_EQ(::chown(root.c_str(), user, user), 0) << root;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        ASSERT_EQ(::lchown(entry.path().c_str(), user, user), 0) << entry.path();
    }
}

class CliAsUser : public ::testing::Test {
protected:
    void SetUp() override {
        asRoot_ = ::geteuid() == 0;
        if (asRoot_ && !fs::exists(kSetpriv)) GTEST_SKIP() << "running as root without setpriv: cannot switch user";
        // The test's folder is private to its creator; the user must pass through.
        fs::permissions(dir_.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        ASSERT_EQ(test::RunCli(dir_.Path(), "make-demo --small " + Quote(install_)).status, 0);
        fs::create_directories(install_ / "Data");
        std::ofstream(install_ / "Data/PhotoX.jsx") << "// shipped script";
        fs::copy_file(PLATEFORGE_CLI_PATH, install_ / "plateforge-cli");
        // The user's own things: the templates to tag, a home, an output folder.
        fs::create_directories(user_);
        fs::copy(install_ / "Templates", user_ / "Templates");
        fs::create_directories(user_ / "home");
        fs::create_directories(user_ / "Spreads");
        if (asRoot_) {
            GiveTo(user_, kNobody);
        } else {
            // Running as an ordinary user already: the install is made read-only instead.
            for (const auto& entry : fs::recursive_directory_iterator(install_)) {
                if (entry.is_directory()) fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::remove);
            }
            fs::permissions(install_, fs::perms::owner_write, fs::perm_options::remove);
        }
    }

    // No flags and no PLATEFORGE_HOME, as a user starts it from the menu's command line.
    test::CliRun RunAsUser(const std::string& args) {
        const std::string environment = "env -u PLATEFORGE_HOME -u XDG_DATA_HOME HOME=" + Quote(user_ / "home") + " ";
        const std::string program = Quote(install_ / "plateforge-cli") + " " + args;
        if (!asRoot_) return test::RunProgram("/usr/bin/env", dir_.Path(), environment.substr(4) + program);
        return test::RunProgram(kSetpriv, dir_.Path(),
                                "--reuid=" + std::to_string(kNobody) + " --regid=" + std::to_string(kNobody) +
                                    " --clear-groups " + environment + program);
    }

    test::TempDir dir_;
    fs::path install_ = dir_ / "opt/plateforge";
    fs::path user_ = dir_ / "user";
    bool asRoot_ = false;
};

TEST_F(CliAsUser, BothBatchesWorkInThePerUserStudioFolder) {
    const fs::path studio = user_ / "home/.local/share/plateforge";
    const test::CliRun prepare = RunAsUser("prepare --seed 4 " + Quote(user_ / "Templates"));
    EXPECT_EQ(prepare.status, 0) << prepare.err;
    EXPECT_TRUE(Contains(prepare.err, "Completed processing all files")) << prepare.err;
    EXPECT_EQ(CountFiles(studio / "Output", ".jpg"), CountFiles(user_ / "Templates", ".psd"));
    EXPECT_EQ(CountFiles(install_ / "Output", ".jpg"), 0u) << "the install folder is not written";
    // The first run copied what the install ships.
    EXPECT_TRUE(fs::exists(studio / "Data/PhotoX.jsx"));
    EXPECT_EQ(CountFiles(studio / "Photos", ".jpg"), CountFiles(install_ / "Photos", ".jpg"));
    EXPECT_EQ(CountFiles(studio / "Background", ".jpg"), CountFiles(install_ / "Background", ".jpg"));

    const test::CliRun spreads = RunAsUser("spreads --seed 4 " + Quote(install_ / "Left") + " " +
                                           Quote(install_ / "Right") + " " + Quote(user_ / "Spreads"));
    EXPECT_EQ(spreads.status, 0) << spreads.err;
    EXPECT_GT(CountFiles(user_ / "Spreads", ".jpg"), 0u) << spreads.err;
    EXPECT_EQ(CountFiles(user_ / "Spreads", ".jpg"), CountFiles(user_ / "Spreads", ".ini"));
}

}  // namespace
}  // namespace pfg
