/*
 * Tests ProcessTemplates, which pairs every left template with every right one, left-major. Each
 * pair gets a count folder named from the numbers in both file names, a description file and a
 * thumbnail. Most tests replace the thumbnail step with a lambda that records the paths it is
 * given, so only the pairing, folders, descriptions, background draws, messages and status events
 * are checked. Other tests cover early exits before any pair, damaged templates and backgrounds
 * reported once, and a stop flag that ends the run after the pair in hand.
 */
#include "spreads/process_templates.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "spreads/recording_spread_hooks.h"
#include "support/picture_fixtures.h"
#include "support/temp_dir.h"

namespace pfg {
namespace {

namespace fs = std::filesystem;

// The messages of a run without its closing "Completed processing all files"
// and summary, which every run that reaches the pairs ends with.
std::vector<std::string> Problems(const test::RecordingSpreadHooks& hooks) {
    // Works on a copy so the hooks' own list stays whole for later checks.
    std::vector<std::string> messages = hooks.messages;
    EXPECT_FALSE(messages.empty());
    if (!messages.empty()) {
        // Starts-with test: only the closing message is dropped, and only after it is checked.
        EXPECT_EQ(messages.back().rfind("Completed processing all files\r", 0), 0u) << messages.back();
        messages.pop_back();
    }
    return messages;
}

void WriteBackground(const fs::path& file) { test::WriteSolidJpeg(file, 4, 4, {60, 120, 180}); }

// Binary mode keeps the CR LF bytes of description files intact.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The pairing without image work: thumbnails are recorded, not composed.
class PairingTest : public ::testing::Test {
protected:
    // Every test starts with exactly one background picture, sea.jpg.
    PairingTest() {
        fs::create_directories(install() / "Background");
        WriteBackground(install() / "Background" / "sea.jpg");
    }

    fs::path install() const { return dir_ / "install"; }
    fs::path output() const { return dir_ / "out"; }

    // Only the folders and name lists are set here. Seed, jobs and stop keep whatever the type
    // gives them unless a test sets them.
    SpreadBatch Batch(std::vector<std::string> left, std::vector<std::string> right) const {
        SpreadBatch batch;
        batch.installFolder = install();
        batch.leftFolder = dir_ / "left";
        batch.leftNames = std::move(left);
        batch.rightFolder = dir_ / "right";
        batch.rightNames = std::move(right);
        return batch;
    }

    // True when the run reached its end.
    bool Run(const SpreadBatch& batch, test::RecordingSpreadHooks& hooks) {
        // Calls templatesRead and then reports success. The unreadable-template test shows that a
        // pair which skips it and returns false gets neither a count folder nor a description.
        return ProcessTemplates(batch, hooks,
                                [this](SpreadHooks&, const fs::path& installFolder, const ThumbnailPaths& paths,
                                       RandomSource& random, DamageLog&, const std::function<void()>& templatesRead) {
                                    EXPECT_EQ(installFolder, install());
                                    templatesRead();
                                    thumbnails.push_back(paths);
                                    // Records the first draw from the pair's random source, so
                                    // seeds and per-pair generators can be compared between runs.
                                    firstDraws.push_back(random.Draw(1000000));
                                    return true;
                                })
                   .end == BatchEnd::Completed;
    }

    std::vector<ThumbnailPaths> thumbnails;
    std::vector<int> firstDraws;
    test::TempDir dir_;
};

TEST_F(PairingTest, PairsLeftMajorInListOrder) {
    test::RecordingSpreadHooks hooks(output());
    ASSERT_TRUE(
        Run(Batch({"a_001_000.psd", "b_001_000.psd"}, {"x_000_001.psd", "y_000_001.psd", "z_000_001.psd"}), hooks));
    EXPECT_TRUE(Problems(hooks).empty());
    EXPECT_EQ(hooks.messages.back(),
              "Completed processing all files\rWrote 6 of 6 pairs; 0 failed. Spreads in " + output().string());
    EXPECT_EQ(hooks.askedWith, install());
    const fs::path folder = output() / "1_1";
    const std::vector<std::string> order = {"1_1", "1_2", "1_3", "2_1", "2_2", "2_3"};
    ASSERT_EQ(thumbnails.size(), order.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        SCOPED_TRACE(order[k]);
        EXPECT_EQ(thumbnails[k].thumbnail, folder / (order[k] + ".jpg"));
        EXPECT_EQ(thumbnails[k].background, install() / "Background" / "sea.jpg");
        EXPECT_TRUE(fs::is_regular_file(folder / (order[k] + ".ini")));
    }
    // Index 4 is the second left with the second right, that is "2_2".
    EXPECT_EQ(thumbnails[4].leftTemplate, dir_ / "left" / "b_001_000.psd");
    EXPECT_EQ(thumbnails[4].rightTemplate, dir_ / "right" / "y_000_001.psd");
    // The names lose their extensions, and the only background, sea.jpg, becomes "sea".
    EXPECT_EQ(ReadBytes(folder / "2_2.ini"), "b_001_000\r\ny_000_001\r\nsea\r\n");

    // The first recorded events, in this exact order, up to the start of the second right
    // template.
    const std::vector<std::string> firstLeft = {
        "status ", "show status", "L0+", "R0+", "status Processing Template: a_001_000 and x_000_001", "R0-", "R1+"};
    ASSERT_GE(hooks.events.size(), firstLeft.size());
    EXPECT_EQ(std::vector<std::string>(hooks.events.begin(), hooks.events.begin() + firstLeft.size()), firstLeft);
    // The status line stays up with the summary.
    const std::vector<std::string> last = {"R2-", "L1-", "status Wrote 6 of 6 pairs; 0 failed. Spreads in " +
                                                             output().string()};
    EXPECT_EQ(std::vector<std::string>(hooks.events.end() - last.size(), hooks.events.end()), last);
}

TEST_F(PairingTest, CountFoldersFromTheNameRules) {
    // Each message begins with one of these leads and ends with the text of the number that
    // failed.
    const std::string leftFails = "Error while extracting Left Landscape & Portrait information.\r";
    const std::string rightFails = "Error while extracting Right Landscape & Portrait information.\r";
    struct Case {
        std::string name;
        std::vector<std::string> left, right;
        std::vector<std::string> folders;  // per pair, in pairing order
        std::vector<std::string> messages;
    };
    // The folder adds the left's numbers to the right's: L_002_001 with R_001_003 gives 2+1 and
    // 1+3, so "3_4". A number that cannot be read keeps that side's previous value, or 0 for the
    // first pair. For example, R_004_0x1 after R_002_002 keeps the portrait 2, giving 1+4 and 1+2,
    // so "5_3". The stem "12" gives 12 for both numbers.
    const Case cases[] = {
        {"sums", {"L_002_001.psd"}, {"R_001_003.psd"}, {"3_4"}, {}},
        {"separatorNotExamined", {"Spread 04_012x004.psd"}, {"R_000_000.psd"}, {"12_4"}, {}},
        {"shortStemReadTwice", {"12.psd"}, {"R_000_000.psd"}, {"12_12"}, {}},
        {"fourCharacterNameFromZero",
         {"a.ps"},
         {"R_001_002.psd"},
         {"1_2"},
         {leftFails + "'' is not a valid integer value"}},
        {"nonDigitKeepsPreviousPair",
         {"L_002_005.psd", "page_0a2_001.psd"},
         {"R_001_001.psd"},
         {"3_6", "3_6"},
         {leftFails + "'0a2' is not a valid integer value"}},
        {"nonDigitFirstPairFromZero",
         {"page_0a2_001.psd"},
         {"R_001_001.psd"},
         {"1_1"},
         {leftFails + "'0a2' is not a valid integer value"}},
        {"rightPortraitFails",
         {"L_001_001.psd"},
         {"R_002_002.psd", "R_004_0x1.psd"},
         {"3_3", "5_3"},
         {rightFails + "'0x1' is not a valid integer value"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        thumbnails.clear();
        // Each case starts with no output folder, so the file checks see only this case's files.
        fs::remove_all(output());
        test::RecordingSpreadHooks hooks(output());
        ASSERT_TRUE(Run(Batch(c.left, c.right), hooks));
        EXPECT_EQ(Problems(hooks), c.messages);
        ASSERT_EQ(thumbnails.size(), c.folders.size());
        for (std::size_t k = 0; k < c.folders.size(); ++k) {
            EXPECT_EQ(thumbnails[k].thumbnail.parent_path(), output() / c.folders[k]);
            // Each description sits next to its thumbnail, under the same name with .ini.
            EXPECT_TRUE(fs::is_regular_file(fs::path(thumbnails[k].thumbnail).replace_extension(".ini")));
        }
    }
}

TEST_F(PairingTest, EarlyExitsWriteNothing) {
    struct Case {
        std::string name;
        std::function<void(const fs::path& install)> arrange;
        std::vector<std::string> left, right;
        bool cancel;
        std::string message;  // ending in CR: the folder looked for follows
    };
    const std::vector<std::string> one = {"L_001_001.psd"};
    const Case cases[] = {
        {"noBackgroundFolder", [](const fs::path& i) { fs::remove_all(i / "Background"); }, one, one, false,
         "Cannot locate Background folder\r"},
        {"emptyBackgroundFolder",
         [](const fs::path& i) {
             fs::remove(i / "Background" / "sea.jpg");
             std::ofstream(i / "Background" / "notes.txt") << "x";
         },
         one, one, false, "There are no files in Background folder\r"},
        {"emptyLeftList",
         {},
         {},
         one,
         false,
         "Please select folder where Left and Right parts of Templates are available"},
        {"emptyRightList",
         {},
         one,
         {},
         false,
         "Please select folder where Left and Right parts of Templates are available"},
        {"cancelledQuestion", {}, one, one, true, "Cannot continue Operation Cancelled by user"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir scratch;
        SpreadBatch batch = Batch(c.left, c.right);
        batch.installFolder = scratch / "install";
        fs::create_directories(batch.installFolder / "Background");
        WriteBackground(batch.installFolder / "Background" / "sea.jpg");
        if (c.arrange) c.arrange(batch.installFolder);
        // Without an output folder, the hooks' question about where to write counts as cancelled.
        test::RecordingSpreadHooks hooks(c.cancel ? std::nullopt : std::optional<fs::path>(scratch / "out"));
        thumbnails.clear();
        const BatchTally tally =
            ProcessTemplates(batch, hooks, [this](SpreadHooks&, const fs::path&, const ThumbnailPaths& p,
                                                  RandomSource&, DamageLog&, const std::function<void()>&) {
                thumbnails.push_back(p);
                return true;
            });
        EXPECT_EQ(tally.end, BatchEnd::EndedEarly);
        // A message ending in CR has the Background folder's path appended.
        const std::string want =
            c.message.back() == '\r' ? c.message + (batch.installFolder / "Background").string() : c.message;
        EXPECT_EQ(hooks.messages, std::vector<std::string>{want});
        EXPECT_TRUE(thumbnails.empty());
        // None of the early exits makes the output folder or ever shows the status line.
        EXPECT_FALSE(fs::exists(scratch / "out"));
        EXPECT_EQ(std::count(hooks.events.begin(), hooks.events.end(), "show status"), 0);
    }
}

TEST_F(PairingTest, BackgroundDrawCoversEveryPictureAndSeedRepeatsRun) {
    // With sea.jpg there are three backgrounds, and 30 pairs give each of them many chances to be
    // drawn.
    for (const char* name : {"b.jpg", "c.jpg"}) WriteBackground(install() / "Background" / name);
    const std::vector<std::string> rights(30, "R_000_000.psd");
    SpreadBatch batch = Batch({"L_000_000.psd"}, rights);
    batch.seed = 42;

    test::RecordingSpreadHooks first(output());
    ASSERT_TRUE(Run(batch, first));
    std::set<fs::path> drawn;
    for (const auto& t : thumbnails) drawn.insert(t.background.filename());
    // The last picture of the list is drawn too.
    EXPECT_EQ(drawn, (std::set<fs::path>{"b.jpg", "c.jpg", "sea.jpg"}));

    const auto firstThumbnails = thumbnails;
    const auto firstPairDraws = firstDraws;
    thumbnails.clear();
    firstDraws.clear();
    test::RecordingSpreadHooks second(output());
    ASSERT_TRUE(Run(batch, second));
    ASSERT_EQ(thumbnails.size(), firstThumbnails.size());
    for (std::size_t k = 0; k < thumbnails.size(); ++k)
        EXPECT_EQ(thumbnails[k].background, firstThumbnails[k].background);
    // The same seed gives every pair the same first draw in both runs.
    EXPECT_EQ(firstDraws, firstPairDraws);
    // Every pair has a generator of its own.
    EXPECT_GT(std::set<int>(firstDraws.begin(), firstDraws.end()).size(), 1u);
}

TEST_F(PairingTest, FailedFolderOrDescriptionStillMakesTheThumbnail) {
    // A file where the output folder should be: the count folder cannot be made.
    std::ofstream(output()) << "x";
    test::RecordingSpreadHooks blocked(output());
    ASSERT_TRUE(Run(Batch({"L_001_001.psd"}, {"R_001_001.psd"}), blocked));
    // The folder error, the INI error that follows from it, and the summary. The thumbnail is
    // still handed to the step.
    ASSERT_EQ(blocked.messages.size(), 3u);
    EXPECT_EQ(blocked.messages[0].rfind("Error while creating Directory.\r", 0), 0u) << blocked.messages[0];
    EXPECT_NE(blocked.messages[0].find("2_2"), std::string::npos) << blocked.messages[0];
    EXPECT_EQ(blocked.messages[1].rfind("Error writing to INI file\r", 0), 0u) << blocked.messages[1];
    EXPECT_EQ(thumbnails.size(), 1u);

    fs::remove(output());
    // A folder standing where 1_1.ini would go lets the count folder be made but not the
    // description.
    fs::create_directories(output() / "2_2" / "1_1.ini");
    thumbnails.clear();
    test::RecordingSpreadHooks unwritable(output());
    ASSERT_TRUE(Run(Batch({"L_001_001.psd"}, {"R_001_001.psd"}), unwritable));
    ASSERT_EQ(unwritable.messages.size(), 2u);
    EXPECT_EQ(unwritable.messages[0].rfind("Error writing to INI file\r", 0), 0u);
    ASSERT_EQ(thumbnails.size(), 1u);
    EXPECT_EQ(thumbnails[0].thumbnail, output() / "2_2" / "1_1.jpg");
}

// A template that cannot be read costs its pairs both files; it is reported
// once, at its first pair, however many pairs and threads meet it.
TEST_F(PairingTest, UnreadableTemplateGetsNoFilesAndOneMessage) {
    for (int jobs : {1, 3}) {
        SCOPED_TRACE("jobs " + std::to_string(jobs));
        fs::remove_all(output());
        // The bad left's pairs would go to folder "2_1" (2+0, 0+1), and the good left's pairs to
        // "1_1" as 2_1 and 2_2, the second left with each right.
        SpreadBatch batch = Batch({"bad_002_000.psd", "good_001_000.psd"}, {"R_000_001.psd", "S_000_001.psd"});
        batch.jobs = jobs;
        test::RecordingSpreadHooks hooks(output());
        const fs::path bad = dir_ / "left" / "bad_002_000.psd";
        const BatchTally tally = ProcessTemplates(
            batch, hooks,
            [&](SpreadHooks&, const fs::path&, const ThumbnailPaths& paths, RandomSource&, DamageLog& damage,
                const std::function<void()>& templatesRead) {
                if (paths.leftTemplate != bad) {
                    templatesRead();
                    return true;
                }
                // Known and Found together report the bad template at most once, whichever pair or
                // thread meets it first.
                if (!damage.Known(bad)) damage.Found(bad, "Cannot read template file:", bad.string() + ": junk", true);
                return false;
            });
        EXPECT_EQ(tally.end, BatchEnd::Completed);
        EXPECT_EQ(tally.done, 2u);
        EXPECT_EQ(tally.failed, 2u);
        // The reason's leading "path: " prefix is dropped, leaving "junk" after the path.
        EXPECT_EQ(Problems(hooks), (std::vector<std::string>{"Cannot read template file:\r" + bad.string() + "\rjunk"}));
        EXPECT_EQ(hooks.messages.back(), "Completed processing all files\rWrote 2 of 4 pairs; 2 failed. Spreads in " +
                                             output().string());
        // Not even the count folder of the bad template's pairs is made.
        EXPECT_FALSE(fs::exists(output() / "2_1"));
        for (const char* file : {"2_1.ini", "2_2.ini"}) EXPECT_TRUE(fs::exists(output() / "1_1" / file)) << file;
    }
}

// A background that cannot be decoded is reported once and never named in a
// description file; the pairs that drew it draw again. With none left, the
// spread keeps its own layer 0 and the description names no background.
TEST_F(PairingTest, DamagedBackgroundIsDroppedAndReportedOnce) {
    // This file is undecodable, so pairs that draw it must draw again from what is left.
    std::ofstream(install() / "Background" / "broken.jpg") << "not a picture";
    const std::vector<std::string> rights(12, "R_000_000.psd");
    SpreadBatch batch = Batch({"L_000_000.psd"}, rights);
    batch.seed = 3;
    test::RecordingSpreadHooks hooks(output());
    const BatchTally tally = ProcessTemplates(batch, hooks,
                                              [&](SpreadHooks&, const fs::path&, const ThumbnailPaths& paths,
                                                  RandomSource&, DamageLog&, const std::function<void()>& read) {
                                                  read();
                                                  thumbnails.push_back(paths);
                                                  return true;
                                              });
    EXPECT_EQ(tally.done, 12u);
    // The damaged picture is reported once across all 12 pairs.
    EXPECT_EQ(tally.reports, 1u);
    const auto problems = Problems(hooks);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].rfind("Cannot read background picture:\r" + (install() / "Background" / "broken.jpg").string() +
                                    "\r",
                                0),
              0u)
        << problems[0];
    for (const auto& t : thumbnails) EXPECT_EQ(t.background.filename(), "sea.jpg");
    // 1_7.ini is the first left with the seventh right, and its background line names sea.
    EXPECT_EQ(ReadBytes(output() / "0_0" / "1_7.ini"), "L_000_000\r\nR_000_000\r\nsea\r\n");

    fs::remove(install() / "Background" / "sea.jpg");
    // Now no background can be decoded, so both pictures are reported and no pair gets a
    // background.
    std::ofstream(install() / "Background" / "sea.jpg") << "also broken";
    thumbnails.clear();
    test::RecordingSpreadHooks none(output());
    EXPECT_EQ(ProcessTemplates(batch, none,
                               [&](SpreadHooks&, const fs::path&, const ThumbnailPaths& paths, RandomSource&,
                                   DamageLog&, const std::function<void()>& read) {
                                   read();
                                   thumbnails.push_back(paths);
                                   return true;
                               })
                  .reports,
              2u);
    for (const auto& t : thumbnails) EXPECT_TRUE(t.background.empty());
    // With no background left, the description's third line is empty.
    EXPECT_EQ(ReadBytes(output() / "0_0" / "1_7.ini"), "L_000_000\r\nR_000_000\r\n\r\n");
}

// Hooks that ask for a stop when one pair starts, as a Stop button would.
class StoppingSpreadHooks : public test::RecordingSpreadHooks {
public:
    StoppingSpreadHooks(fs::path output, StopFlag& stop) : RecordingSpreadHooks(std::move(output)), stop_(stop) {}
    void SetStatus(std::string_view text) override {
        RecordingSpreadHooks::SetStatus(text);
        // Sets the flag while the second of the three pairs is starting.
        if (text == "Processing Template: L_000_000 and S_000_000") stop_ = true;
    }

private:
    StopFlag& stop_;
};

TEST_F(PairingTest, StopEndsAfterThePairInHand) {
    StopFlag stop{false};
    SpreadBatch batch = Batch({"L_000_000.psd"}, {"R_000_000.psd", "S_000_000.psd", "T_000_000.psd"});
    batch.stop = &stop;
    StoppingSpreadHooks hooks(output(), stop);
    const BatchTally tally = ProcessTemplates(
        batch, hooks,
        [&](SpreadHooks&, const fs::path&, const ThumbnailPaths& paths, RandomSource&, DamageLog&,
            const std::function<void()>& read) {
            read();
            thumbnails.push_back(paths);
            return true;
        });
    // Pair 2 finishes after the stop, and pair 3 gets no files, description included.
    EXPECT_EQ(tally.end, BatchEnd::Stopped);
    EXPECT_EQ(thumbnails.size(), 2u);
    EXPECT_FALSE(fs::exists(output() / "0_0" / "1_3.ini"));
    EXPECT_EQ(hooks.messages, (std::vector<std::string>{"Stopped after pair 2 of 3.\rWrote 2 of 3 pairs; 0 failed; 1 "
                                                        "not processed. Spreads in " +
                                                        output().string()}));
}

}  // namespace
}  // namespace pfg
