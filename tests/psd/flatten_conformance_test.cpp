// Our flatten against the composite Photoshop stored in its own files: the
// share of pixels within 4 levels on every Photoshop-written layered document
// of the corpus whose composite is a real rendering. Prints the table;
// scripts/psd-conformance measures psd-tools' renderer beside it.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "document/layered_document.h"
#include "imaging/layers_merge_all.h"
#include "io/error.h"
#include "psd/psd_loader.h"

namespace pfg {
namespace {

namespace fs = std::filesystem;

constexpr int kTolerance = 4;
constexpr double kMatchShare = 0.99;
// Documents that must match: all that match today (the rest need layer
// effects, generated fills or adjustment layers), so a rule that breaks shows.
constexpr int kLeastMatches = 25;

fs::path CorpusFolder() {
    if (const char* env = std::getenv("PLATEFORGE_PSD_CORPUS"); env && *env) return env;
    return fs::path(PLATEFORGE_SOURCE_DIR) / ".." / "shared" / "fixtures" / "psd-corpus";
}

std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    std::stringstream in(line);
    std::string cell;
    std::getline(in, cell, '|');  // before the first bar
    while (std::getline(in, cell, '|')) {
        const auto first = cell.find_first_not_of(' ');
        const auto last = cell.find_last_not_of(' ');
        cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
    }
    return cells;
}

// The manifest's documents written by Photoshop, with layers and a composite
// their version resource does not call a placeholder.
// "| 12 | `name.psd` | ...": a table row of one document.
bool IsDocumentRow(const std::string& line) {
    if (line.rfind("| ", 0) != 0) return false;
    std::size_t at = 2;
    while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at]))) ++at;
    return at > 2 && line.compare(at, 4, " | `") == 0;
}

std::vector<std::string> ChosenDocuments(const fs::path& manifest) {
    std::ifstream in(manifest);
    std::vector<std::string> chosen;
    for (std::string line; std::getline(in, line);) {
        if (!IsDocumentRow(line)) continue;
        const std::vector<std::string> c = Cells(line);
        if (c.size() < 15) continue;
        const std::string name = c[1].substr(1, c[1].size() - 2);
        const bool photoshop =
            c[14].find("Adobe Photoshop") != std::string::npos && c[14].find("Affinity") == std::string::npos;
        const bool layered = c[9].rfind("0", 0) != 0;
        const bool real = c[13].find("hasRealMergedData=0") == std::string::npos;
        if (photoshop && layered && real && std::find(chosen.begin(), chosen.end(), name) == chosen.end()) {
            chosen.push_back(name);
        }
    }
    return chosen;
}

// As plateforge-cli flatten draws it: layers in their own pixel formats, over white.
LayerImage Flattened(const fs::path& file) {
    LayeredDocument doc;
    doc.Background = RgbColor{255, 255, 255};
    doc.Params().PSD_LoadLayers = true;
    doc.Params().IsNativePixelFormat = true;
    if (!LoadFromFilePSD(doc, file)) return {};
    LayersMergeAll(doc);
    return doc.Layers(0).Image;
}

LayerImage StoredComposite(const fs::path& file) {
    LayeredDocument doc;
    if (!LoadFromFilePSD(doc, file)) return {};
    return doc.Layers(0).Image;
}

double ShareWithin(const LayerImage& a, const LayerImage& b) {
    if (a.IsEmpty() || a.Width() != b.Width() || a.Height() != b.Height() || a.Format() != PixelFormat::pf24RGB ||
        b.Format() != PixelFormat::pf24RGB) {
        return 0.0;
    }
    std::int64_t close = 0;
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            bool near = true;
            for (int c = 0; c < 3; ++c) near = near && std::abs(a.Row(y)[3 * x + c] - b.Row(y)[3 * x + c]) <= kTolerance;
            close += near;
        }
    }
    return static_cast<double>(close) / (static_cast<double>(a.Width()) * a.Height());
}

TEST(FlattenConformance, MatchesPhotoshopsOwnComposites) {
    const fs::path folder = CorpusFolder();
    if (!fs::exists(folder / "MANIFEST.md")) GTEST_SKIP() << "PSD corpus not found at " << folder;
    int compared = 0;
    int matches = 0;
    std::ostringstream table;
    table << std::fixed << std::setprecision(2);
    for (const std::string& name : ChosenDocuments(folder / "MANIFEST.md")) {
        const LayerImage stored = StoredComposite(folder / name);
        if (stored.IsEmpty()) {
            table << "  " << std::left << std::setw(36) << name << "composite not readable\n";
            continue;
        }
        const double share = ShareWithin(Flattened(folder / name), stored);
        ++compared;
        matches += share >= kMatchShare;
        table << "  " << std::left << std::setw(36) << name << std::right << std::setw(7) << 100 * share << " %"
              << (share >= kMatchShare ? "  match" : "") << "\n";
    }
    std::cout << "Pixels within " << kTolerance << " levels of the stored composite:\n"
              << table.str() << "  " << matches << " of " << compared << " documents match\n";
    EXPECT_GT(compared, 0);
    EXPECT_GE(matches, kLeastMatches);
}

}  // namespace
}  // namespace pfg
