#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "document/layered_document.h"
#include "io/error.h"
#include "io/windows1252.h"
#include "psd/psd_loader.h"
#include "psd/psd_saver.h"
#include "support/psd_corpus.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"

// Every corpus document that loads is saved again with the full writer and
// read back by psd-tools, which shares no code with us: the canvas, the
// stored resolution, the layer names and a profile that fits the pixels must
// come through.
namespace pfg {
namespace {

namespace fs = std::filesystem;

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
    int sectionType = 0;     // 1, 2 folder, 3 its closing divider
};

// A layer that is not a folder, with its enclosing folders as the script prints them.
struct Member {
    std::string name;
    std::string folders;
    friend bool operator==(const Member&, const Member&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Member& m) { return out << m.name << " in " << m.folders; }
};

struct FileFacts {
    std::string error;
    std::string canvas;  // "WIDTH HEIGHT MODE"
    std::string resolution;
    std::string icc;  // "none" or "SIZE SPACE SHA"
    std::vector<RecordFacts> records;
    std::vector<Member> members;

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
            std::string unicodeField, pascalField, blend;
            int clipping = 0, section = 0;
            words >> unicodeField >> pascalField >> blend >> clipping >> section;
            current->records.push_back({FromHex(unicodeField), unicodeField != "-", FromHex(pascalField), section});
        } else if (kind == "member") {
            std::istringstream words(rest);
            std::string name, folders;
            words >> name >> folders;
            current->members.push_back({FromHex(name), folders});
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

std::string Hex(const std::string& text) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The loaded layer's folders in the script's form.
std::string FoldersOf(const Layer& layer) {
    std::string out;
    for (const LayerGroup& g : layer.Groups) {
        if (!out.empty()) out += "/";
        out += Hex(g.Name) + ":" + (g.Visible ? "1" : "0") + ":" + std::to_string(g.Opacity);
    }
    return out.empty() ? "-" : out;
}

struct Resaved {
    fs::path original;
    fs::path saved;
    std::vector<std::string> names;  // of the loaded content layers, a made-up background marked
    std::vector<Member> members;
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
        Resaved r{file, outFolder / (file.stem().string() + (ext == ".psb" ? ".psb" : ".psd")), {}, {}};
        for (int i = 0; i < doc.LayersCount(); ++i) {
            const Layer& layer = doc.Layers(i);
            if (layer.IsMask) continue;
            r.names.push_back(layer.Name);
            r.members.push_back({layer.Name, FoldersOf(layer)});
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
template <typename T>
bool InOrderWithin(const std::vector<T>& want, const std::vector<T>& have) {
    std::size_t h = 0;
    for (const auto& name : want) {
        while (h < have.size() && have[h] != name) ++h;
        if (h == have.size()) return false;
        ++h;
    }
    return true;
}

TEST(PsdCorpusResave, CanvasResolutionNamesAndProfileSurviveForPsdTools) {
    const fs::path corpus = test::PsdCorpusFolder();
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
        if (before.resolution != "none") {
            EXPECT_EQ(after.resolution, before.resolution);
        }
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
            if (record.sectionType != 0) continue;
            EXPECT_EQ(record.pascalName, EncodeWindows1252(record.unicodeName, 255));
            savedNames.push_back(record.unicodeName);
        }
        std::vector<std::string> loaded = r.names;
        ASSERT_EQ(savedNames.size(), loaded.size());
        std::vector<Member> members = r.members;
        if (!loaded.empty() && loaded.front() == "\x01made-up") {
            EXPECT_EQ(savedNames.front(), "");
            loaded.erase(loaded.begin());
            savedNames.erase(savedNames.begin());
            members.erase(members.begin());
        }
        EXPECT_EQ(savedNames, loaded);
        // Folders, with their visibility and opacity, as psd-tools nests the saved layers.
        EXPECT_EQ(after.members, r.members);
        // And those names are the original's, as psd-tools reads them there.
        std::vector<std::string> originalNames;
        for (const auto& record : before.records) {
            if (record.sectionType == 0) originalNames.push_back(before.NameOf(record));
        }
        EXPECT_TRUE(InOrderWithin(loaded, originalNames)) << ::testing::PrintToString(loaded) << " not within "
                                                         << ::testing::PrintToString(originalNames);
        EXPECT_TRUE(InOrderWithin(members, before.members)) << ::testing::PrintToString(members) << " not within "
                                                            << ::testing::PrintToString(before.members);
    }
    std::printf("resaved %zu corpus documents, %d compared with psd-tools' reading of the original\n", resaved.size(),
                checked);
    EXPECT_GT(checked, 55);
}

}  // namespace
}  // namespace pfg
