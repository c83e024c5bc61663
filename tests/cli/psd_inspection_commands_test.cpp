/*
 * Builds small PSD files in memory with the test builder and runs the inspect, export-layers and
 * flatten commands of the CLI on them. A local RunCli starts the binary through popen with stderr
 * folded into stdout, so one string holds every message to search. WriteTemplate packs a hidden
 * group, a clipped layer with a pixel mask and a vector mask, and an unknown blend mode into one 4
 * x 3 file, so a single inspection shows each feature. The error test checks that usage mistakes
 * give status 2 and unreadable files give 1 with the file named.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>

#include "imaging/png_codec.h"
#include "support/psd_test_builder.h"
#include "support/temp_dir.h"

namespace pfg {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::TestLayer;
using test::TestPsd;

// The status stays -1 when popen fails or the process does not exit normally.
struct CliRun {
    int status = -1;
    std::string out;
};

// Runs the CLI with stderr joined to stdout and returns the exit status.
CliRun RunCli(const std::string& arguments) {
    // The arguments go to the shell as written, so paths in them must go through Quote; "2>&1"
    // sends stderr into the same pipe.
    const std::string command = std::string(PLATEFORGE_CLI_PATH) + " " + arguments + " 2>&1";
    CliRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.out.append(buffer.data(), n);
    const int raw = pclose(pipe);
    // pclose gives a wait status; a process ended by a signal has no exit code and is recorded as
    // -1.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

// Makes a 4 x 3 template whose stored composite has planes of 10, 20 and 30, and writes it as
// page.psd in the given folder.
fs::path WriteTemplate(const test::TempDir& dir) {
    TestPsd psd;
    psd.columns = 4;
    psd.rows = 3;
    psd.merged = test::RawComposite({test::Rows(4, 3, 10), test::Rows(4, 3, 20), test::Rows(4, 3, 30)});
    TestLayer frame;
    frame.top = 1;
    frame.left = 1;
    frame.bottom = 3;
    frame.right = 3;
    // Inspect reports this as opacityByte 252 and opacityPercent 99, since 252 * 100 / 255 is
    // about 98.8.
    frame.opacity = 252;
    frame.name = "Frame \"1\"";
    // Channel -1 is transparency and 0 to 2 are colour, each a 2 x 2 plane of 255, so the layer
    // reports hasAlpha.
    for (std::int16_t id : {-1, 0, 1, 2}) frame.channels.push_back({id, test::RawPlane(test::Rows(2, 2, 255))});
    // Inspect must report this pixel mask with default colour 255 and as disabled.
    frame.maskData = test::MaskData(1, 1, 2, 2, 255, 0x02);
    // Channel -2 carries the pixel mask's data, one pixel of 128.
    frame.channels.push_back({-2, test::RawPlane(test::Rows(1, 1, 128))});
    frame.blendMode = "diss";  // dissolve: no formula, drawn as normal
    frame.clipping = 1;
    // An inverted vector mask that starts filled and has no subpaths: it hides everything.
    Bytes vector{0, 0, 0, 3, 0, 0, 0, 1, 0, 8, 0, 1};
    vector.resize(8 + 26, 0);
    frame.taggedBlocks = test::TaggedBlock("vmsk", vector);
    TestLayer folderEnd;
    folderEnd.taggedBlocks = test::SectionBlock(3);
    TestLayer folder;
    folder.name = "Album";
    // With these flags the group reports visible false, and the frame inside it is shown as
    // hidden.
    folder.flags = 0x02;
    folder.taggedBlocks = test::SectionBlock(1, "pass");
    // The records run from the group's end marker, through the frame, to its opening record, which
    // places the frame inside "Album".
    psd.layers = {folderEnd, frame, folder};
    const Bytes bytes = test::BuildPsd(psd);
    const fs::path file = dir / "page.psd";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return file;
}

TEST(PsdCli, InspectJsonDescribesTheLoadedLayers) {
    test::TempDir dir;
    const fs::path file = WriteTemplate(dir);
    const CliRun run = RunCli("inspect --json " + Quote(file));
    ASSERT_EQ(run.status, 0) << run.out;
    for (const char* part : {"\"version\":1", "\"width\":4", "\"height\":3", "\"depth\":8", "\"mode\":3",
                             "\"channels\":3", "\"dpiX\":96", "\"name\":\"Frame \\\"1\\\"\"", "\"opacityByte\":252",
                             "\"opacityPercent\":99", "\"isMask\":true", "\"locked\":true", "\"hasAlpha\":true",
                             "\"pixelFormat\":\"pf8g\"", "\"blendMode\":\"diss\"", "\"clipped\":true",
                             "\"maskDefaultColor\":255", "\"maskDisabled\":true", "\"unknownBlendModes\":1",
                             "\"vectorMask\":{\"subpaths\":0,\"startsFilled\":true,\"inverted\":true,"
                             "\"disabled\":false,\"inPixels\":false,\"density\":255}",
                             "\"groups\":[{\"id\":1,\"name\":\"Album\",\"visible\":false,\"opacityByte\":255,"
                             "\"blendMode\":\"pass\"}]"}) {
        EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n" << run.out;
    }
    const CliRun text = RunCli("inspect " + Quote(file));
    EXPECT_EQ(text.status, 0);
    // (none)
    EXPECT_NE(text.out.find("layers 3, unknown blend modes 1"), std::string::npos) << text.out;  // made-up background, frame, mask
    EXPECT_NE(text.out.find("blend \"diss\", clipped true, in \"Album\" (hidden)"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("default colour 255, disabled true"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("(hidden), vector mask of 0 subpaths (starts filled, inverted)"), std::string::npos)
        << text.out;
}

TEST(PsdCli, ExportLayersWritesEveryLayerAndTheComposite) {
    test::TempDir dir;
    const fs::path file = WriteTemplate(dir);
    const fs::path out = dir / "out" / "nested";
    const CliRun run = RunCli("export-layers " + Quote(file) + " " + Quote(out));
    ASSERT_EQ(run.status, 0) << run.out;
    // One PNG per layer record, numbered from 000, plus the stored composite.
    for (const char* name : {"layer-000.png", "layer-001.png", "layer-002.png", "merged.png"}) {
        EXPECT_TRUE(fs::exists(out / name)) << name;
    }
    std::ifstream in(out / "merged.png", std::ios::binary);
    const Bytes png{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const LayerImage merged = DecodePng(png, "merged.png");
    EXPECT_EQ(merged.Width(), 4);
    EXPECT_EQ(merged.Row(2)[5], 10);  // red of the stored composite
}

TEST(PsdCli, FlattenWritesByExtension) {
    test::TempDir dir;
    const fs::path file = WriteTemplate(dir);
    // --background takes a colour as RRGGBB hex digits.
    EXPECT_EQ(RunCli("flatten --background 102030 " + Quote(file) + " " + Quote(dir / "flat.png")).status, 0);
    std::ifstream in(dir / "flat.png", std::ios::binary);
    const Bytes png{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const LayerImage flat = DecodePng(png, "flat.png");
    ASSERT_EQ(flat.Width(), 4);
    // Flatten draws the layers rather than copying the stored 10/20/30 composite, so pixel (0, 0)
    // shows the background. Its bytes run blue first: 0x30 at index 0 and 0x10 at index 2.
    EXPECT_EQ(flat.Row(0)[0], 0x30);  // the transparent background shows the chosen colour
    EXPECT_EQ(flat.Row(0)[2], 0x10);
    // Without --background, the .jpg ending alone selects JPEG output.
    EXPECT_EQ(RunCli("flatten " + Quote(file) + " " + Quote(dir / "flat.jpg")).status, 0);
    EXPECT_TRUE(fs::exists(dir / "flat.jpg"));
}

// A tiny file whose one layer sits at (20000, 20000): the picture is still the
// 4 x 3 canvas, drawn at once, not a 20001-pixel square.
TEST(PsdCli, FlattenIsTheCanvasWhereverTheLayersLie) {
    test::TempDir dir;
    TestPsd psd;
    psd.columns = 4;
    psd.rows = 3;
    psd.merged = test::RawComposite({test::Rows(4, 3, 10), test::Rows(4, 3, 20), test::Rows(4, 3, 30)});
    TestLayer far;
    // A single pixel from 20000 to 20001 on both axes, far outside the 4 x 3 canvas.
    far.top = far.left = 20000;
    far.bottom = far.right = 20001;
    for (std::int16_t id : {0, 1, 2}) far.channels.push_back({id, test::RawPlane(test::Rows(1, 1, 255))});
    psd.layers = {far};
    const Bytes bytes = test::BuildPsd(psd);
    const fs::path file = dir / "far.psd";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    ASSERT_EQ(RunCli("flatten " + Quote(file) + " " + Quote(dir / "far.png")).status, 0);
    std::ifstream in(dir / "far.png", std::ios::binary);
    const LayerImage flat =
        DecodePng(Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}, "far.png");
    EXPECT_EQ(flat.Width(), 4);
    EXPECT_EQ(flat.Height(), 3);
}

TEST(PsdCli, ErrorsNameTheFileAndUseTheExitStatuses) {
    test::TempDir dir;
    const fs::path file = WriteTemplate(dir);
    // "says" is a part of the output that must appear, such as the file name or the expected form
    // of the arguments.
    struct Case { std::string arguments; int status; std::string says; };
    const fs::path refused = dir / "refused.psd";
    // A 26-byte header with the signature and every other field zero, which the reader refuses.
    std::ofstream(refused, std::ios::binary) << "8BPS" << std::string(22, '\0');
    const Case cases[] = {
        {"inspect", 2, "expected one FILE"},
        {"inspect --what " + Quote(file), 2, "unknown option"},
        {"export-layers " + Quote(file), 2, "expected FILE DIR"},
        {"flatten --background red " + Quote(file) + " x.png", 2, "RRGGBB"},
        {"flatten " + Quote(file) + " x.gif", 2, ".png"},
        {"inspect " + Quote(dir / "missing.psd"), 1, "missing.psd"},
        {"inspect " + Quote(refused), 1, "refused.psd"},
        {"flatten " + Quote(refused) + " " + Quote(dir / "r.png"), 1, "refused.psd"},
        {"export-layers " + Quote(dir / "missing.psd") + " " + Quote(dir / "o"), 1, "missing.psd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CliRun run = RunCli(c.arguments);
        EXPECT_EQ(run.status, c.status) << run.out;
        // Usage errors name what was expected, and read failures name the file.
        EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
    }
}

}  // namespace
}  // namespace pfg
