/*
 * Saves one layered template as a PSD and as a PSB, then has two outside readers open each file
 * and compares what they report with the document the file came from. The fixture builds and saves
 * the template in SetUp, so each parameterised test starts from a freshly written file in its own
 * temporary directory. The psd-tools test parses a line report from a helper script: the version,
 * the size, one line per layer, and the merged and per-layer pixels as hex. It rebuilds each
 * expected line from the document. The ImageMagick test compares the frame geometry from identify
 * and the first frame's raw RGB from convert. Each test skips when its tool is absent.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "imaging/layer_drawing.h"
#include "io/windows1252.h"
#include "psd/psd_saver.h"
#include "psd/psd_write_layer_record.h"
#include "psd/write_test_documents.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"

// Files we write, read by readers that share no code with ours: Debian's
// psd-tools (through a small script) and ImageMagick.
namespace pfg {
namespace {

using test::AddLayer;
using test::RunCommand;
using test::ToolWorks;
using test::SetBase;

// Writes lower-case hex, two digits per byte, high nibble first: 0xA5 becomes "a5". Expected bytes
// are turned into text this way so they can be compared with the script's output.
std::string Hex(const std::vector<std::uint8_t>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (std::uint8_t b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

// Reads each pixel's three bytes at offsets 2, 1, 0, so a blue, green, red row becomes
// top-to-bottom RGB. This is the byte order of both the script's merged hex and ImageMagick's rgb:
// output.
std::vector<std::uint8_t> RgbBytes(const LayerImage& bgr) {
    std::vector<std::uint8_t> out;
    for (int y = 0; y < bgr.Height(); ++y) {
        for (int x = 0; x < bgr.Width(); ++x) {
            for (int c = 2; c >= 0; --c) out.push_back(bgr.Row(y)[3 * x + c]);
        }
    }
    return out;
}

// A template as the batch leaves it: tagged frames with masks, partial
// transparency, a hidden layer and a name outside ASCII.
void BuildTemplate(LayeredDocument& doc) {
    // The base layer sets the 23 by 17 canvas that the size line and ImageMagick's first frame are
    // checked against.
    SetBase(doc, 23, 17).Name = "Background";
    Layer& landscape = AddLayer(doc, 2, 1, 9, 5);
    // The name holds non-ASCII bytes, so the expected name has to go through EncodeWindows1252
    // just as the writer's output does.
    landscape.Name = "Frame Caf\xC3\xA9";
    landscape.Opacity = 0.99;
    // Row 2 of the alpha ramps 0, 30, ..., 240 across the nine columns, which gives partial
    // transparency. SetFull(false) then records that this alpha is no longer entirely opaque.
    for (int x = 0; x < 9; ++x) landscape.Image.Alpha().Row(2)[x] = static_cast<std::uint8_t>(x * 30);
    landscape.Image.Alpha().SetFull(false);
    // The expected-line loop pairs each content layer with the mask at i + 1. Adding the mask
    // right after its frame therefore makes it the frame's mask, here with a rectangle larger than
    // the frame.
    Layer& mask1 = AddLayer(doc, 1, 0, 11, 7, PixelFormat::pf8g);
    mask1.IsMask = true;
    mask1.Visible = false;
    Layer& portrait = AddLayer(doc, 14, 3, 5, 11);
    portrait.Name = "Portrait";
    // Opacities 0.99, 0.98, 0.97 and 0.5 differ, so two swapped layer records would show up in the
    // opacity byte.
    portrait.Opacity = 0.98;
    Layer& mask2 = AddLayer(doc, 14, 3, 5, 11, PixelFormat::pf8g);
    mask2.IsMask = true;
    mask2.Visible = false;
    Layer& hidden = AddLayer(doc, 3, 12, 6, 3);
    hidden.Name = "Hidden";
    hidden.Visible = false;
    hidden.Opacity = 0.5;
    // The top layer covers the whole canvas, so every merged pixel depends on blending it over the
    // layers below.
    AddLayer(doc, 0, 0, 23, 17).Opacity = 0.97;
}

struct Saved {
    std::filesystem::path path;
    LayeredDocument doc;
};

class IndependentReader : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // The parameter is the extension. The version check later reads it back from this path and
        // expects 2 for .psb and 1 otherwise.
        saved_.path = dir_ / (std::string("template") + GetParam());
        BuildTemplate(saved_.doc);
        SaveToFilePSD(saved_.doc, saved_.path);
    }
    test::TempDir dir_;
    Saved saved_;
};

TEST_P(IndependentReader, PsdToolsSeesOurLayers) {
    const std::string script = std::string(PLATEFORGE_SOURCE_DIR) + "/tests/psd/independent_reader_psd_tools.py";
    if (!ToolWorks("/usr/bin/python3 -c 'import psd_tools'")) GTEST_SKIP() << "python3-psd-tools is not installed";
    int status = -1;
    // stderr is merged into out, so a failing script's message appears in the assertion text.
    const std::string out = RunCommand("/usr/bin/python3 '" + script + "' '" + saved_.path.string() + "' 2>&1", &status);
    ASSERT_EQ(status, 0) << out;

    const LayeredDocument& doc = saved_.doc;
    // The expected picture is our own drawing of the document. Both the size line and the merged
    // hex are checked against it.
    const LayerImage merged = DrawLayers(doc);
    std::istringstream lines(out);
    std::string line;
    std::vector<std::string> layerLines;
    std::string mergedHex;
    std::vector<std::string> layerPixels;
    // The first word of each line picks its kind. Lines of any other kind are ignored.
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "version") {
            int v = 0;
            words >> v;
            EXPECT_EQ(v, saved_.path.extension() == ".psb" ? 2 : 1);
        } else if (kind == "size") {
            int w, h, channels, depth, mode;
            words >> w >> h >> channels >> depth >> mode;
            EXPECT_EQ(w, merged.Width());
            EXPECT_EQ(h, merged.Height());
            EXPECT_EQ(channels, 3);
            EXPECT_EQ(depth, 8);
            // Colour mode 3 is RGB in the PSD format: three 8-bit channels are expected for the
            // merged picture.
            EXPECT_EQ(mode, 3);
        } else if (kind == "layer") {
            // substr(6) drops the word "layer" and its space, so the rest can be compared with the
            // built string as a whole.
            layerLines.push_back(line.substr(6));
        } else if (kind == "merged") {
            words >> mergedHex;
        } else if (kind == "layerpixels") {
            int index;
            std::string hex;
            words >> index >> hex;
            // Only the hex is kept. The pixel lines are matched to content by their position, not
            // by the index read before them.
            layerPixels.push_back(hex);
        }
    }

    std::vector<std::string> want;
    std::vector<const Layer*> content;
    // Builds one expected line per non-mask layer, in document order.
    for (int i = 0; i < doc.LayersCount(); ++i) {
        const Layer& l = doc.Layers(i);
        if (l.IsMask) continue;
        content.push_back(&l);
        // A layer's mask is the layer directly after it, and only when that layer is flagged
        // IsMask.
        const Layer* m = i + 1 < doc.LayersCount() && doc.Layers(i + 1).IsMask ? &doc.Layers(i + 1) : nullptr;
        // The name is encoded to Windows-1252 with a limit of 255, the same encoding the script's
        // reported bytes are compared against.
        const std::string name = EncodeWindows1252(l.Name, 255);
        std::ostringstream s;
        // The line reads: left, top, right, bottom, opacity byte, then 1 for hidden and 0 for
        // visible, then the mask rectangle or four zeros, then the name.
        s << l.PosX << ' ' << l.PosY << ' ' << l.PosX + l.Width() << ' ' << l.PosY + l.Height() << ' '
          << int{PsdOpacityByte(l.Opacity)} << ' ' << (l.Visible ? 0 : 1) << ' ';
        if (m) {
            s << m->PosX << ' ' << m->PosY << ' ' << m->PosX + m->Width() << ' ' << m->PosY + m->Height();
        } else {
            s << "0 0 0 0";
        }
        // An empty encoded name is written as "-" so the line still splits into the same number of
        // words.
        s << ' ' << (name.empty() ? "-" : Hex(std::vector<std::uint8_t>(name.begin(), name.end())));
        want.push_back(s.str());
    }
    EXPECT_EQ(layerLines, want);
    EXPECT_EQ(mergedHex, Hex(RgbBytes(merged)));

    // Layer pixels with their transparency (psd-tools leaves the user mask apart).
    ASSERT_EQ(layerPixels.size(), content.size());
    // Rebuilds each layer as RGBA in reading order. Every content layer must carry an alpha plane,
    // because AlphaOrNull is dereferenced here without a check.
    for (std::size_t i = 0; i < content.size(); ++i) {
        SCOPED_TRACE(i);
        const LayerImage& img = content[i]->Image;
        std::vector<std::uint8_t> rgba;
        for (int y = 0; y < img.Height(); ++y) {
            for (int x = 0; x < img.Width(); ++x) {
                for (int c = 2; c >= 0; --c) rgba.push_back(img.Row(y)[3 * x + c]);
                rgba.push_back(img.AlphaOrNull()->Row(y)[x]);
            }
        }
        EXPECT_EQ(layerPixels[i], Hex(rgba));
    }
}

TEST_P(IndependentReader, ImageMagickSeesOurLayers) {
    if (!ToolWorks("/usr/bin/identify -version")) GTEST_SKIP() << "ImageMagick is not installed";
    int status = -1;
    const std::string geometry =
        RunCommand("/usr/bin/identify -format '%w %h %X %Y\\n' '" + saved_.path.string() + "' 2>&1", &status);
    ASSERT_EQ(status, 0) << geometry;
    const LayeredDocument& doc = saved_.doc;
    const LayerImage merged = DrawLayers(doc);
    std::ostringstream want;
    want << merged.Width() << ' ' << merged.Height() << " +0 +0\n";
    for (int i = 0; i < doc.LayersCount(); ++i) {
        const Layer& l = doc.Layers(i);
        if (l.IsMask) continue;
        want << l.Width() << ' ' << l.Height() << " +" << l.PosX << " +" << l.PosY << "\n";
    }
    EXPECT_EQ(geometry, want.str());

    const auto rgbPath = dir_ / "merged.rgb";
    // [0] selects the composite frame. rgb: writes headerless interleaved 8-bit RGB, which is then
    // compared byte for byte with RgbBytes.
    RunCommand("/usr/bin/convert '" + saved_.path.string() + "[0]' -depth 8 'rgb:" + rgbPath.string() + "' 2>&1", &status);
    ASSERT_EQ(status, 0);
    std::ifstream in(rgbPath, std::ios::binary);
    std::vector<std::uint8_t> got((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(got, RgbBytes(merged));
}

// The test name drops the leading dot of the parameter, giving "psd" and "psb".
INSTANTIATE_TEST_SUITE_P(Versions, IndependentReader, ::testing::Values(".psd", ".psb"),
                         [](const auto& info) { return std::string(info.param + 1); });

}  // namespace
}  // namespace pfg
