/*
 * Runs the command-line tool's resave subcommand on a small PSD template built here and checks its
 * exit status, its error text, and the bytes and layers of what it writes. SaveTemplate writes the
 * template into a temporary folder, and RunResave passes that folder's path with the subcommand's
 * arguments. Load reads a written file back so that its layers can be inspected. The first test
 * resaves in place and then to a .PSB file. The second test runs through the bad inputs, where
 * usage errors give status 2 and file errors give status 1.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "document/layered_document.h"
#include "preparation/opacity_markers.h"
#include "psd/psd_loader.h"
#include "psd/psd_saver.h"
#include "support/cli_run.h"
#include "support/temp_dir.h"

namespace pfg {
namespace {

namespace fs = std::filesystem;

using test::CliRun;
using test::Quote;

CliRun RunResave(const test::TempDir& dir, const std::string& args) { return test::RunCli(dir.Path(), "resave " + args); }

std::string ReadBytes(const fs::path& file) { return test::ReadFileBytes(file); }

// A template with a masked frame whose opacity byte (249) a careless save would drift.
void SaveTemplate(const fs::path& file) {
    LayeredDocument document;
    document.Layers(0).Image.Allocate(30, 20, PixelFormat::pf24RGB);
    document.Layers(0).Image.Fill({255, 255, 255});
    auto frame = std::make_unique<Layer>();
    frame->Image.Allocate(10, 6, PixelFormat::pf24RGB);
    frame->Image.Fill({0, 90, 200});
    frame->PosX = 4;
    frame->PosY = 3;
    // Stored as a fraction so that the saved opacity byte is 249; 249 / 255 is 97.6 percent, which
    // the first test expects to read back as 98.
    frame->Opacity = 249 / 255.0;
    frame->Name = "Frame";
    document.LayersInsert(1, std::move(frame));
    auto mask = std::make_unique<Layer>();
    // The mask has the frame's size and position, is 8-bit grey and hidden, and is inserted right
    // after the frame at index 2.
    mask->Image.Allocate(10, 6, PixelFormat::pf8g);
    mask->IsMask = true;
    mask->Visible = false;
    mask->PosX = 4;
    mask->PosY = 3;
    document.LayersInsert(2, std::move(mask));
    SaveToFilePSD(document, file);
}

LayeredDocument Load(const fs::path& file) {
    LayeredDocument document;
    // Layer loading is switched on before the call, because the checks on the count, names and
    // mask need the separate layers.
    document.Params().PSD_LoadLayers = true;
    // EXPECT rather than ASSERT, so a failed load still returns a document, and the caller's count
    // assertion then reports it.
    EXPECT_TRUE(LoadFromFilePSD(document, file));
    return document;
}

TEST(ResaveCommand, InPlaceAndToLargeDocumentKeepLayers) {
    test::TempDir dir;
    const fs::path file = dir / "page.psd";
    SaveTemplate(file);
    const std::string before = ReadBytes(file);

    auto run = RunResave(dir, Quote(file));
    ASSERT_EQ(run.status, 0) << run.err;
    // Loading and saving a file we wrote reproduces it byte for byte.
    EXPECT_EQ(ReadBytes(file), before);

    const fs::path psb = dir / "page.PSB";
    run = RunResave(dir, Quote(file) + " " + Quote(psb));
    ASSERT_EQ(run.status, 0) << run.err;
    // The header is the signature 8BPS followed by the big-endian version; 2 marks the
    // large-document format. Only the output's .PSB extension differs from the in-place run.
    EXPECT_EQ(ReadBytes(psb).substr(0, 6), std::string("8BPS\0\2", 6));
    const LayeredDocument back = Load(psb);
    ASSERT_EQ(back.LayersCount(), 3);
    EXPECT_EQ(back.Layers(1).Name, "Frame");
    EXPECT_EQ(OpacityPercent(back.Layers(1)), 98);
    EXPECT_TRUE(back.Layers(2).IsMask);
}

TEST(ResaveCommand, FailuresAndUsage) {
    test::TempDir dir;
    const fs::path file = dir / "page.psd";
    SaveTemplate(file);
    const fs::path notPsd = dir / "note.psd";
    // The file has a .psd extension but holds only text, so it must fail as a picture and not as a
    // missing file.
    std::ofstream(notPsd) << "not a picture at all, just words";
    struct Case {
        std::string args;
        int status;
        std::string inErr;
    };
    // Each case gives the arguments, the expected status, and a piece of text that stderr must
    // contain: 2 with the usage text for a wrong argument count or an unknown option, and 1 naming
    // the path for an unreadable input or an output folder that does not exist.
    const std::vector<Case> cases = {
        {"", 2, "usage"},
        {Quote(file) + " a b", 2, "usage"},
        {"--bogus " + Quote(file), 2, "--bogus"},
        {Quote(dir / "missing.psd"), 1, (dir / "missing.psd").string()},
        {Quote(notPsd), 1, notPsd.string()},
        {Quote(file) + " " + Quote(dir / "nofolder" / "out.psd"),
         1, "Cannot create file \"" + (dir / "nofolder" / "out.psd").string() + "\". No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const auto run = RunResave(dir, c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.err.find(c.inErr), std::string::npos) << run.err;
    }
}

}  // namespace
}  // namespace pfg
