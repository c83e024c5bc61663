// A read-only template the batch may not write: it reports the system's
// refusal and every template keeps its bytes. A folder that refuses new files
// does not matter: the batch writes into the templates themselves and makes
// no file beside them.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>

#include "cli_process.h"
#include "reliability_documents.h"
#include "support/temp_dir.h"

namespace pfg {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> PrepareArgs(const fs::path& install, const fs::path& templates) {
    return {"prepare", "--install-dir", install.string(), "--seed", "3", templates.string()};
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Permission bits do not stop root, so as root the folder is made immutable
// instead; the guard lifts that again so the test's folder can be removed.
class UnwritableFolder {
public:
    explicit UnwritableFolder(const fs::path& folder) : folder_(folder) {
        if (::geteuid() != 0) {
            ::chmod(folder.c_str(), 0555);
            active_ = true;
            return;
        }
        immutable_ = RunQuiet("chattr +i '" + folder.string() + "'");
        active_ = immutable_;
    }
    ~UnwritableFolder() {
        if (immutable_) RunQuiet("chattr -i '" + folder_.string() + "'");
        if (::geteuid() != 0) ::chmod(folder_.c_str(), 0755);
    }
    bool Active() const { return active_; }

private:
    static bool RunQuiet(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()) == 0; }

    fs::path folder_;
    bool immutable_ = false;
    bool active_ = false;
};

struct Install {
    test::TempDir dir;
    fs::path install = dir / "demo";
    fs::path templates = install / "Templates";
    std::map<std::string, test::Bytes> before;

    Install() {
        EXPECT_EQ(test::RunCli({"make-demo", "--small", install.string()}, dir.Path()).status, 0);
        for (const auto& entry : fs::directory_iterator(templates)) {
            before[entry.path().filename().string()] = test::ReadBytes(entry.path());
        }
    }
    // Every template is still there, and no other file; returns how many changed.
    int CountChanged() const {
        std::size_t count = 0;
        int changed = 0;
        for (const auto& entry : fs::directory_iterator(templates)) {
            const std::string name = entry.path().filename().string();
            SCOPED_TRACE(name);
            EXPECT_TRUE(before.count(name)) << "a new file in the template folder";
            if (!before.count(name)) continue;
            const test::Bytes now = test::ReadBytes(entry.path());
            EXPECT_EQ(now.size(), before.at(name).size());
            changed += now != before.at(name);
            ++count;
        }
        EXPECT_EQ(count, before.size());
        return changed;
    }
};

// Every template read-only: whichever the batch takes first, it stops there.
TEST(WritePermission, ReadOnlyTemplateIsReportedAndKept) {
    Install setup;
    for (const auto& [name, bytes] : setup.before) ASSERT_EQ(::chmod((setup.templates / name).c_str(), 0444), 0);
    const test::CliResult run = test::RunCli(PrepareArgs(setup.install, setup.templates), setup.dir.Path());
    EXPECT_EQ(run.status, 1);
    // The batch's report is the writer's message, naming the full path.
    EXPECT_TRUE(Contains(run.err, "Cannot write file \"" + setup.templates.string() + "/")) << run.err;
    EXPECT_TRUE(Contains(run.err, ".psd\". Permission denied")) << run.err;
    EXPECT_EQ(setup.CountChanged(), 0);
    for (const auto& [name, bytes] : setup.before) {
        struct stat st{};
        ASSERT_EQ(::stat((setup.templates / name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0444u) << name;
    }
}

TEST(WritePermission, FolderRefusingNewFilesStillHasItsTemplatesTagged) {
    Install setup;
    UnwritableFolder guard(setup.templates);
    if (!guard.Active()) GTEST_SKIP() << "running as root and chattr +i is not available on this file system";
    const test::CliResult run = test::RunCli(PrepareArgs(setup.install, setup.templates), setup.dir.Path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(setup.CountChanged(), static_cast<int>(setup.before.size()));
}

}  // namespace
}  // namespace pfg
