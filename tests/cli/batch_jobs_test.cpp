// Parallel and sharded batches give the files and the messages of a plain
// sequential run, whatever the number of threads or machines.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>

#include "support/cli_run.h"
#include "support/temp_dir.h"

namespace pfg {
namespace {

namespace fs = std::filesystem;

using Files = std::map<fs::path, std::string>;

using test::CliRun;
using test::Quote;
using test::ReadTree;

// Messages name the files of the copy they ran on.
std::string WithoutFolder(std::string text, const fs::path& folder) {
    const std::string name = folder.string();
    for (std::size_t at; (at = text.find(name)) != std::string::npos;) text.replace(at, name.size(), "<dir>");
    return text;
}

void ExpectSameFiles(const Files& got, const Files& want) {
    ASSERT_EQ(got.size(), want.size());
    for (const auto& [name, bytes] : want) {
        ASSERT_TRUE(got.count(name)) << name;
        EXPECT_TRUE(got.at(name) == bytes) << name << " differs";
    }
}

// A small demo install folder, plus one template that cannot be read and a
// left template whose name carries no counts, so that messages are part of
// what must come out in order.
class BatchJobs : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        demo_ = std::make_unique<test::TempDir>();
        const CliRun made = test::RunCli(demo_->Path(), "make-demo --small " + Quote(demo_->Path() / "demo"));
        ASSERT_EQ(made.status, 0) << made.err;
        std::ofstream(demo_->Path() / "demo" / "Templates" / "c_unreadable.psd") << "not a PSD";
        const fs::path left = demo_->Path() / "demo" / "Left";
        fs::copy_file(fs::directory_iterator(left)->path(), left / "nocounts.psd");
    }
    static void TearDownTestSuite() {
        demo_.reset();
    }

    // A fresh copy of the demo: prepare rewrites its templates.
    fs::path Copy(const std::string& name) {
        const fs::path copy = dir_ / name;
        fs::copy(demo_->Path() / "demo", copy, fs::copy_options::recursive);
        return copy;
    }

    CliRun Prepare(const fs::path& install, const std::string& options) {
        return test::RunCli(dir_.Path(), "prepare --seed 7 " + options + " --install-dir " + Quote(install) + " " +
                                            Quote(install / "Templates"));
    }

    CliRun Spreads(const fs::path& install, const fs::path& out, const std::string& options) {
        return test::RunCli(dir_.Path(), "spreads --seed 3 " + options + " --install-dir " + Quote(install) + " " +
                                            Quote(install / "Left") + " " + Quote(install / "Right") + " " +
                                            Quote(out));
    }

    static std::unique_ptr<test::TempDir> demo_;
    test::TempDir dir_;
};

std::unique_ptr<test::TempDir> BatchJobs::demo_;

// A run, or a shard of one, that reported anything exits with 1, else with 0.
void ExpectStatusFollowsMessages(const CliRun& run) {
    const bool reported = run.err.find("Cannot read") != std::string::npos ||
                          run.err.find("Error while") != std::string::npos;
    EXPECT_EQ(run.status, reported ? 1 : 0) << run.err;
}

TEST_F(BatchJobs, PrepareGivesTheSameFilesAndMessagesWithAnyJobsOrShards) {
    const fs::path one = Copy("one");
    const CliRun sequential = Prepare(one, "--jobs 1");
    ASSERT_EQ(sequential.status, 1) << sequential.err;
    ASSERT_NE(sequential.err.find("Cannot read template file:"), std::string::npos) << sequential.err;
    const Files want = ReadTree(one);

    const fs::path two = Copy("two");
    const CliRun parallel = Prepare(two, "--jobs 2");
    EXPECT_EQ(parallel.status, 1);
    EXPECT_EQ(WithoutFolder(parallel.err, two), WithoutFolder(sequential.err, one));
    ExpectSameFiles(ReadTree(two), want);

    // Three machines of a job array, each with its own threads, on one shared folder.
    const fs::path shared = Copy("shards");
    for (const char* shard : {"1/3", "2/3", "3/3"}) {
        SCOPED_TRACE(shard);
        ExpectStatusFollowsMessages(Prepare(shared, std::string("--jobs 2 --shard ") + shard));
    }
    ExpectSameFiles(ReadTree(shared), want);
}

TEST_F(BatchJobs, SpreadsGiveTheSameFilesAndMessagesWithAnyJobsOrShards) {
    const fs::path install = Copy("install");
    const CliRun sequential = Spreads(install, dir_ / "one", "--jobs 1");
    ASSERT_EQ(sequential.status, 1) << sequential.err;
    ASSERT_NE(sequential.err.find("Error while extracting Left"), std::string::npos) << sequential.err;
    const Files want = ReadTree(dir_ / "one");

    const CliRun parallel = Spreads(install, dir_ / "two", "--jobs 3");
    EXPECT_EQ(parallel.status, 1);
    EXPECT_EQ(WithoutFolder(parallel.err, dir_ / "two"), WithoutFolder(sequential.err, dir_ / "one"));
    ExpectSameFiles(ReadTree(dir_ / "two"), want);

    for (const char* shard : {"1/4", "2/4", "3/4", "4/4"}) {
        SCOPED_TRACE(shard);
        ExpectStatusFollowsMessages(Spreads(install, dir_ / "shards", std::string("--jobs 2 --shard ") + shard));
    }
    ExpectSameFiles(ReadTree(dir_ / "shards"), want);
}

TEST_F(BatchJobs, WrongJobsOrShardIsAUsageError) {
    for (const char* options : {"--jobs 0", "--jobs x", "--jobs 257", "--shard 0/2", "--shard 3/2", "--shard 2"}) {
        SCOPED_TRACE(options);
        EXPECT_EQ(Prepare(dir_.Path(), options).status, 2);
        EXPECT_EQ(Spreads(dir_.Path(), dir_ / "out", options).status, 2);
    }
}

}  // namespace
}  // namespace pfg
