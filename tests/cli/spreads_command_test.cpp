/*
 * Runs the spreads subcommand over folders of left and right templates plus an install folder, and
 * checks the files it writes, its progress and summary lines on stderr, and its exit status. The
 * fixture's constructor lays out two left templates, one right template, a background JPEG, one
 * landscape photo and an empty Portrait folder. Folders gives the three positional arguments in
 * order: left, right, output. The tests cover a full run with status 0, a run where a template
 * cannot be read (status 1), early stops that print one message and create no output folder
 * (status 1), and wrong usage (status 2).
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "document/layered_document.h"
#include "imaging/jpeg_codec.h"
#include "psd/psd_saver.h"
#include "support/cli_run.h"
#include "support/temp_dir.h"

namespace pfg {
namespace {

namespace fs = std::filesystem;

using test::CliRun;
using test::Quote;

CliRun RunSpreads(const test::TempDir& dir, const std::string& args) { return test::RunCli(dir.Path(), "spreads " + args); }

// A one-frame template: white layer 0 and a landscape frame marked 0.99.
void SaveTemplate(const fs::path& file) {
    LayeredDocument document;
    Layer& base = document.Layers(0);
    base.Image.Allocate(60, 40, PixelFormat::pf24RGB);
    base.Image.Fill({255, 255, 255});
    auto frame = std::make_unique<Layer>();
    frame->Image.Allocate(20, 10, PixelFormat::pf24RGB);
    frame->Image.Fill({200, 0, 0});
    frame->PosX = 5;
    frame->PosY = 5;
    frame->Opacity = 0.99;
    document.LayersInsert(1, std::move(frame));
    // The fixture's paths lie in left and right subfolders that do not exist yet, so they are made
    // before the save.
    fs::create_directories(file.parent_path());
    SaveToFilePSD(document, file);
}

void WriteJpeg(const fs::path& file) {
    LayerImage image(16, 16, PixelFormat::pf24RGB);
    image.Fill({40, 90, 160});
    const auto bytes = EncodeJpeg(image, JpegEncodeOptions{});
    fs::create_directories(file.parent_path());
    // The bytes from EncodeJpeg are written as they are, in binary mode.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class SpreadsCommand : public ::testing::Test {
protected:
    SpreadsCommand() {
        // Two left templates and one right template make two pairs; the first test expects
        // B_002_000 to be paired with C_000_001.
        SaveTemplate(dir_ / "left" / "A_001_000.psd");
        SaveTemplate(dir_ / "left" / "B_002_000.psd");
        SaveTemplate(dir_ / "right" / "C_000_001.psd");
        WriteJpeg(dir_ / "install" / "Background" / "sea.jpg");
        WriteJpeg(dir_ / "install" / "Photos" / "Landscape" / "l.jpg");
        // Portrait is left empty; the frame in each template is 20 x 10, so it is landscape.
        fs::create_directories(dir_ / "install" / "Photos" / "Portrait");
    }
    std::string Folders() const {
        return Quote(dir_ / "left") + " " + Quote(dir_ / "right") + " " + Quote(dir_ / "out");
    }
    test::TempDir dir_;
};

TEST_F(SpreadsCommand, WritesEveryPairAndReportsOnStderr) {
    const CliRun run = RunSpreads(dir_, "--seed 5 --install-dir " + Quote(dir_ / "install") + " " + Folders());
    EXPECT_EQ(run.status, 0) << run.err;
    // Each pair gets an .ini file and a .jpg file of the same name inside its own output folder.
    for (const char* file : {"1_1/1_1.ini", "1_1/1_1.jpg", "2_1/2_1.ini", "2_1/2_1.jpg"}) {
        EXPECT_TRUE(fs::is_regular_file(dir_ / "out" / file)) << file;
    }
    EXPECT_NE(run.err.find("Processing Template: B_002_000 and C_000_001\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Completed processing all files\nWrote 2 of 2 pairs; 0 failed. Spreads in " +
                           (dir_ / "out").string() + "\n"),
              std::string::npos)
        << run.err;
}

// A left template that is not a PSD: its pairs get neither description nor
// thumbnail (no spread of one page and a grey half), it is reported once, and
// the run says so in its summary and status.
TEST_F(SpreadsCommand, JunkLeftTemplateGetsNoFilesAndStatusOne) {
    // With this junk file there are three left and two right templates, so six pairs; the two
    // pairs of the junk template are the two that fail in the summary.
    std::ofstream(dir_ / "left" / "0_junk_003_000.psd") << "junk";
    SaveTemplate(dir_ / "right" / "D_000_001.psd");
    const CliRun run = RunSpreads(dir_, "--seed 5 --install-dir " + Quote(dir_ / "install") + " " + Folders());
    EXPECT_EQ(run.status, 1) << run.err;
    const std::string message = "Cannot read template file:\n" + (dir_ / "left" / "0_junk_003_000.psd").string() + "\n";
    const std::size_t at = run.err.find(message);
    ASSERT_NE(at, std::string::npos) << run.err;
    // Searching again from just past the first match proves the message is printed only once.
    EXPECT_EQ(run.err.find(message, at + 1), std::string::npos) << "reported twice: " << run.err;
    // Its pairs would go to 3_1: not even that folder is made.
    EXPECT_FALSE(fs::exists(dir_ / "out" / "3_1"));
    for (const char* file : {"1_1/2_1.ini", "1_1/2_1.jpg", "2_1/3_2.ini", "2_1/3_2.jpg"}) {
        EXPECT_TRUE(fs::is_regular_file(dir_ / "out" / file)) << file;
    }
    EXPECT_NE(run.err.find("Completed processing all files\nWrote 4 of 6 pairs; 2 failed. Spreads in " +
                           (dir_ / "out").string() + "\n"),
              std::string::npos)
        << run.err;
}

TEST_F(SpreadsCommand, EndsEarlyWithTheMessageAndStatusOne) {
    struct Case {
        std::string name, args, message;
    };
    // The noBackground case points the install folder at the temporary root, which has no
    // Background folder, so the message names that missing path. The missingLeftFolder case passes
    // a left folder that does not exist.
    const Case cases[] = {
        {"noBackground", "--install-dir " + Quote(dir_.Path()) + " " + Folders(),
         "Cannot locate Background folder\n" + (dir_ / "Background").string() + "\n"},
        {"missingLeftFolder",
         "--install-dir " + Quote(dir_ / "install") + " " + Quote(dir_ / "nothing") + " " + Quote(dir_ / "right") +
             " " + Quote(dir_ / "out"),
         "Please select folder where Left and Right parts of Templates are available\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = RunSpreads(dir_, c.args);
        EXPECT_EQ(run.status, 1);
        // The whole of stderr is compared, so nothing besides the one message may be printed.
        EXPECT_EQ(run.err, c.message);
        EXPECT_FALSE(fs::exists(dir_ / "out"));
    }
}

TEST_F(SpreadsCommand, WrongUsageIsStatusTwo) {
    // Four wrong usages: the output folder is missing, the seed is negative, --seed has no value,
    // and --colour is an unknown option.
    for (const std::string& args : {Quote(dir_ / "left") + " " + Quote(dir_ / "right"), "--seed -3 " + Folders(),
                                    std::string("--seed"), "--colour red " + Folders()}) {
        SCOPED_TRACE(args);
        const CliRun run = RunSpreads(dir_, args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("usage: plateforge-cli spreads"), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(dir_ / "out"));
    }
}

}  // namespace
}  // namespace pfg
