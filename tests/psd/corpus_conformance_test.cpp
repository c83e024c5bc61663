/*
 * Runs the PSD loader over an external corpus folder and skips when the folder has no MANIFEST.md.
 * Every document must load with layers, or be refused by the loader's false return. Only the four
 * listed files may be refused, and none may throw. Files under "malformed" may load or throw, but
 * any Error must name the file, both with and without layers. The stored composite is compared
 * with each PNG the manifest marks as equal to it. LoadLayers turns the loader's result and Error
 * into an Outcome.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "document/layered_document.h"
#include "imaging/pixel_conversion.h"
#include "imaging/png_codec.h"
#include "io/error.h"
#include "psd/psd_loader.h"
#include "support/psd_corpus.h"

namespace pfg {
namespace {

namespace fs = std::filesystem;

// Reads the file in binary mode, so its bytes come through unchanged.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> ReadBytes(const fs::path& file) {
    const std::string text = ReadText(file);
    return {text.begin(), text.end()};
}

// The manifest says which expected PNGs hold the stored composite (as opposed
// to a colour-converted or fully composited rendering).
bool PngEqualsComposite(const std::string& manifest, const std::string& pngName) {
    // Finds the row "| NAME (", then the first "): " after it, and tests the text that follows.
    // For example, "| a.png (8-bit): equals the stored composite" gives true.
    const auto at = manifest.find("| " + pngName + " (");
    if (at == std::string::npos) return false;
    const auto close = manifest.find("): ", at);
    const std::string equals = "equals the stored composite";
    return close != std::string::npos && manifest.compare(close + 3, equals.size(), equals) == 0;
}

enum class Outcome { Loaded, Refused, Failed };

// A false return from the loader means Refused. An Error means Failed, with its text in message.
// Any other exception propagates to the test.
Outcome LoadLayers(const fs::path& file, std::string& message) {
    LayeredDocument doc;
    doc.Params().PSD_LoadLayers = true;
    try {
        return LoadFromFilePSD(doc, file) ? Outcome::Loaded : Outcome::Refused;
    } catch (const Error& e) {
        message = e.what();
        return Outcome::Failed;
    }
}

class PsdCorpus : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = test::PsdCorpusFolder();
        if (!fs::exists(folder_ / "MANIFEST.md")) GTEST_SKIP() << "PSD corpus not found at " << folder_;
    }
    fs::path folder_;
};

TEST_F(PsdCorpus, EveryDocumentLoadsOrIsRefusedByTheHeaderTest) {
    // Depth 32 fails the header test; 57 channels (53 alpha channels) pass it.
    const std::set<std::string> refused = {"kif_testcard_graya32.psd", "pt_rgb32_4x4.psd", "pt_rgb32_5x5.psd",
                                           "pt_rgb32_5x5.psb"};
    // The set is checked in both directions: each listed file must be refused, and every file not
    // listed must not be.
    for (const auto& file : test::PsdCorpusDocuments(folder_)) {
        SCOPED_TRACE(file.filename().string());
        std::string message;
        const Outcome outcome = LoadLayers(file, message);
        EXPECT_NE(outcome, Outcome::Failed) << message;
        EXPECT_EQ(outcome == Outcome::Refused, refused.count(file.filename().string()) == 1);
    }
}

TEST_F(PsdCorpus, MalformedFilesFailCleanly) {
    for (const auto& file : test::PsdCorpusDocuments(folder_ / "malformed")) {
        SCOPED_TRACE(file.filename().string());
        std::string message;
        if (LoadLayers(file, message) == Outcome::Failed) {
            // Only a failure is checked; a load or a refusal passes.
            EXPECT_NE(message.find(file.filename().string()), std::string::npos) << message;
        }
        // Without layers the composite is read: that path must hold too.
        LayeredDocument flat;
        try {
            LoadFromFilePSD(flat, file);
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(file.filename().string()), std::string::npos) << e.what();
        }
    }
}

TEST_F(PsdCorpus, MergedCompositeMatchesTheExpectedPng) {
    const std::string manifest = ReadText(folder_ / "MANIFEST.md");
    int compared = 0;
    for (const auto& file : test::PsdCorpusDocuments(folder_)) {
        fs::path png = file;
        png.replace_extension(".png");
        if (!fs::exists(png) || !PngEqualsComposite(manifest, png.filename().string())) continue;
        SCOPED_TRACE(file.filename().string());
        LayeredDocument doc;
        doc.Params().PSD_LoadLayers = false;
        if (!LoadFromFilePSD(doc, file)) continue;  // refused by the header test
        // A copy of the merged composite. 1-bit grey is widened to 24-bit RGB, and any other
        // format that is not RGB fails the next asserts.
        LayerImage ours = doc.Layers(0).Image;
        if (ours.Format() == PixelFormat::pf1g) ConvertPixelFormat(ours, PixelFormat::pf24RGB);
        const LayerImage want = DecodePng(ReadBytes(png), png.string());
        ASSERT_EQ(ours.Width(), want.Width());
        ASSERT_EQ(ours.Height(), want.Height());
        ASSERT_EQ(ours.Format(), PixelFormat::pf24RGB);
        int worst = 0;
        for (int y = 0; y < want.Height(); ++y) {
            for (int x = 0; x < want.Width(); ++x) {
                // Only opaque pixels: transparent composites are matted with white.
                if (want.AlphaOrNull() && want.AlphaOrNull()->Row(y)[x] != 255) continue;
                for (int c = 0; c < 3; ++c) {
                    // worst ends up as the largest per-channel difference over the compared
                    // pixels.
                    worst = std::max(worst, std::abs(ours.Row(y)[3 * x + c] - want.Row(y)[3 * x + c]));
                }
            }
        }
        // 16-bit samples narrow by their high byte here and by rounding in the PNGs.
        EXPECT_LE(worst, 1);
        ++compared;
    }
    // Requires more than 15 comparisons, so the test cannot pass after skipping nearly every
    // document.
    EXPECT_GT(compared, 15);
}

}  // namespace
}  // namespace pfg
