#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "document/error.h"
#include "document/layered_document.h"
#include "psd/psd_loader.h"
#include "psd/psd_saver.h"
#include "psd/windows1252.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"

// Every corpus document that loads is saved again with the full writer and
// read back by psd-tools, which shares no code with us: the canvas, the
// stored resolution, the layer names and a profile that fits the pixels must
// come through.
namespace pfg {
namespace {

namespace fs = std::filesystem;

fs::path CorpusFolder() {
    if (const char* env = std::getenv("PLATEFORGE_PSD_CORPUS"); env && *env) return env;
    return fs::path(PLATEFORGE_SOURCE_DIR) / ".." / "shared" / "fixtures" / "psd-corpus";
}

// "u" or "p" and hex digits; "-" for a name that is not there.
std::string FromHex(const std::string& field) {
    std::string out;
    for (std::size_t i = 1; i + 1 < field.size(); i += 2) {
        out.push_back(static_cast<char>(std::stoi(field.substr(i, 2), nullptr, 16)));
    }
    return out;
}

struct RecordFacts {
    std::string unicodeName;  // UTF-8; empty without a "luni" block
    bool hasUnicodeName = false;
    std::string pascalName;  // the stored bytes
};

struct FileFacts {
    std::string error;
    std::string canvas;  // "WIDTH HEIGHT MODE"
    std::string resolution;
    std::string icc;  // "none" or "SIZE SPACE SHA"
    std::vector<RecordFacts> records;

    // The name another reader shows: the Unicode one, else the 8-bit bytes.
    std::string NameOf(const RecordFacts& r) const {
        return r.hasUnicodeName ? r.unicodeName : DecodeWindows1252(r.pascalName);
    }
};

std::map<std::string, FileFacts> ReadFacts(const std::string& output) {
    std::map<std::string, FileFacts> facts;
    FileFacts* current = nullptr;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        const auto space = line.find(' ');
        const std::string kind = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        if (kind == "file") {
            current = &facts[rest];
        } else if (!current) {
            continue;
        } else if (kind == "error") {
            current->error = rest;
        } else if (kind == "canvas") {
            current->canvas = rest;
        } else if (kind == "resolution") {
            current->resolution = rest;
        } else if (kind == "icc") {
            current->icc = rest;
        } else if (kind == "record") {
            std::istringstream words(rest);
            std::string unicodeField, pascalField;
            words >> unicodeField >> pascalField;
            current->records.push_back({FromHex(unicodeField), unicodeField != "-", FromHex(pascalField)});
        }
    }
    return facts;
}

std::string IccSpace(const std::string& icc) {
    std::istringstream words(icc);
    std::string size, space;
    words >> size >> space;
    return space;
}

struct Resaved {
    fs::path original;
    fs::path saved;
    std::vector<std::string> names;  // of the loaded content layers, a made-up background left out
};

std::vector<Resaved> ResaveCorpus(const fs::path& corpus, const fs::path& outFolder) {
    std::vector<Resaved> out;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        const fs::path& file = entry.path();
        const auto ext = file.extension();
        if (!entry.is_regular_file() || (ext != ".psd" && ext != ".psb" && ext != ".pdd")) continue;
        LayeredDocument doc;
        doc.Params().PSD_LoadLayers = true;
        doc.Params().PSD_ReplaceLayers = true;
        try {
            if (!LoadFromFilePSD(doc, file)) continue;  // refused by the header test
        } catch (const Error&) {
            continue;  // the load tests say which files fail and why
        }
        Resaved r{file, outFolder / (file.stem().string() + (ext == ".psb" ? ".psb" : ".psd")), {}};
        for (int i = 0; i < doc.LayersCount(); ++i) {
            const Layer& layer = doc.Layers(i);
            if (!layer.IsMask) r.names.push_back(layer.Name);
        }
        const bool madeUpBackground = doc.Layers(0).Locked && doc.Layers(0).Name.empty();
        SaveToFilePSD(doc, r.saved);
        if (madeUpBackground) r.names.front() = "\x01made-up";
        out.push_back(r);
    }
    std::sort(out.begin(), out.end(), [](const Resaved& a, const Resaved& b) { return a.original < b.original; });
    return out;
}

// Whether want appears in have in order, with gaps allowed (the file's folder
// records, adjustment layers and empty layers are not loaded).
bool InOrderWithin(const std::vector<std::string>& want, const std::vector<std::string>& have) {
    std::size_t h = 0;
    for (const auto& name : want) {
        while (h < have.size() && have[h] != name) ++h;
        if (h == have.size()) return false;
        ++h;
    }
    return true;
}

TEST(PsdCorpusResave, CanvasResolutionNamesAndProfileSurviveForPsdTools) {
    const fs::path corpus = CorpusFolder();
    if (!fs::exists(corpus / "MANIFEST.md")) GTEST_SKIP() << "PSD corpus not found at " << corpus;
    if (!test::ToolWorks("/usr/bin/python3 -c 'import psd_tools'")) GTEST_SKIP() << "python3-psd-tools is not installed";
    test::TempDir dir;
    const std::vector<Resaved> resaved = ResaveCorpus(corpus, dir.Path());
    ASSERT_GT(resaved.size(), 60u);

    std::string command = "/usr/bin/python3 '" + std::string(PLATEFORGE_SOURCE_DIR) +
                          "/tests/psd/saved_facts_psd_tools.py'";
    for (const auto& r : resaved) command += " '" + r.original.string() + "' '" + r.saved.string() + "'";
    int status = -1;
    const auto facts = ReadFacts(test::RunCommand(command + " 2>/dev/null", &status));
    ASSERT_EQ(status, 0);

    int checked = 0;
    for (const auto& r : resaved) {
        SCOPED_TRACE(r.original.filename().string());
        const FileFacts& before = facts.at(r.original.string());
        const FileFacts& after = facts.at(r.saved.string());
        ASSERT_EQ(after.error, "") << "psd-tools cannot read what we wrote";
        if (!before.error.empty()) continue;  // nothing independent to compare with
        ++checked;
        // The canvas, mode aside: other modes are loaded as RGB and saved so.
        EXPECT_EQ(after.canvas.substr(0, after.canvas.rfind(' ')), before.canvas.substr(0, before.canvas.rfind(' ')));
        if (before.resolution != "none") EXPECT_EQ(after.resolution, before.resolution);
        const bool rgbBefore = before.canvas.substr(before.canvas.rfind(' ') + 1) == "3";
        if (before.icc == "none" || rgbBefore) {
            EXPECT_EQ(after.icc, before.icc);
        } else if (after.icc != "none") {
            EXPECT_EQ(after.icc, before.icc);
            EXPECT_EQ(IccSpace(after.icc), "RGB");
        }
        if (after.canvas.substr(after.canvas.rfind(' ') + 1) == "0") continue;  // bitmap files store no layers
        // Every loaded layer is a record of the saved file, under its whole
        // name in "luni" and its Windows-1252 form in the Pascal name.
        std::vector<std::string> savedNames;
        for (const auto& record : after.records) {
            EXPECT_TRUE(record.hasUnicodeName);
            EXPECT_EQ(record.pascalName, EncodeWindows1252(record.unicodeName, 255));
            savedNames.push_back(record.unicodeName);
        }
        std::vector<std::string> loaded = r.names;
        ASSERT_EQ(savedNames.size(), loaded.size());
        if (!loaded.empty() && loaded.front() == "\x01made-up") {
            EXPECT_EQ(savedNames.front(), "");
            loaded.erase(loaded.begin());
            savedNames.erase(savedNames.begin());
        }
        EXPECT_EQ(savedNames, loaded);
        // And those names are the original's, as psd-tools reads them there.
        std::vector<std::string> originalNames;
        for (const auto& record : before.records) originalNames.push_back(before.NameOf(record));
        EXPECT_TRUE(InOrderWithin(loaded, originalNames)) << ::testing::PrintToString(loaded) << " not within "
                                                         << ::testing::PrintToString(originalNames);
    }
    std::printf("resaved %zu corpus documents, %d compared with psd-tools' reading of the original\n", resaved.size(),
                checked);
    EXPECT_GT(checked, 55);
}

}  // namespace
}  // namespace pfg
