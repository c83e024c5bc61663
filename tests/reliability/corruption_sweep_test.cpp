// Damaged templates: every truncation at a stride and seeded byte flips of
// valid files, ours and (when present) the shared corpus of files from other
// programs. Each load must succeed, be refused at the header, or raise a
// pfg::Error that names the file; never crash, hang or over-allocate.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "allocation_probe.h"
#include "io/error.h"
#include "io/input_stream.h"
#include "psd/psd_loader.h"
#include "reliability_documents.h"
#include "support/temp_dir.h"

namespace pfg {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

const fs::path kSharedCorpus = fs::path(PLATEFORGE_SOURCE_DIR) / ".." / "shared" / "fixtures" / "psd-corpus";

// Loads as the template batch does (layers, replacing) or appends to a page
// that is already open; returns the error text, empty when the load passed.
std::string LoadDamaged(const Bytes& bytes, const std::string& name, bool append) {
    LayeredDocument document;
    document.Params().PSD_LoadLayers = true;
    document.Params().PSD_ReplaceLayers = !append;
    MemoryInputStream stream(bytes, name);
    try {
        LoadFromStreamPSD(document, stream, test::SweepLimits());
    } catch (const Error& e) {
        return e.what();
    }
    return {};
}

// Returns true when the load raised an error.
bool ExpectCleanOutcome(const Bytes& bytes, const std::string& name, bool append) {
    test::AllocationProbe probe;
    const std::string error = LoadDamaged(bytes, name, append);
    if (!error.empty()) {
        EXPECT_NE(error.find(name), std::string::npos) << "error does not name the file: " << error;
    }
    EXPECT_LE(probe.LargestBytes(), test::SweepAllocationCeiling()) << name;
    return !error.empty();
}

// Returns the number of cuts that raised an error.
int SweepTruncations(const test::ValidFile& file, std::size_t cuts) {
    const std::size_t stride = std::max<std::size_t>(1, file.bytes.size() / cuts);
    int errors = 0;
    for (std::size_t length = 0; length < file.bytes.size(); length += stride) {
        const Bytes cut(file.bytes.begin(), file.bytes.begin() + static_cast<std::ptrdiff_t>(length));
        const std::string name = file.name + "@cut" + std::to_string(length);
        SCOPED_TRACE(name);
        errors += ExpectCleanOutcome(cut, name, length % 2 == 1);
    }
    return errors;
}

// Flips of one to four bytes; the headers and lengths at the front are hit
// more often than pixel data, since that is where damage changes the path.
void SweepFlips(const test::ValidFile& file, int flips, std::uint32_t seed) {
    std::mt19937 random(seed);
    for (int i = 0; i < flips; ++i) {
        Bytes damaged = file.bytes;
        const int count = 1 + static_cast<int>(random() % 4);
        const std::size_t span = (i % 2 == 0) ? std::min<std::size_t>(damaged.size(), 512) : damaged.size();
        for (int k = 0; k < count; ++k) damaged[random() % span] ^= static_cast<std::uint8_t>(1 + random() % 255);
        const std::string name = file.name + "@flip" + std::to_string(i);
        SCOPED_TRACE(name);
        ExpectCleanOutcome(damaged, name, i % 3 == 0);
    }
}

TEST(CorruptionSweep, OurFilesTruncatedAndFlipped) {
    test::TempDir dir;
    for (const test::ValidFile& file : test::OurValidFiles(dir.Path())) {
        SCOPED_TRACE(file.name);
        ASSERT_TRUE(LoadDamaged(file.bytes, file.name, false).empty()) << "the undamaged file must load";
        // Our files hold more layer data than composite, and only a composite
        // cut after complete layers may pass: most cuts must be noticed.
        EXPECT_GT(SweepTruncations(file, 200), 100);
        SweepFlips(file, 300, 20240501u + static_cast<std::uint32_t>(file.bytes.size()));
    }
}

// The small files of the shared corpus (other programs' writers, and its
// deliberately malformed files); the larger ones add time, not new structure.
TEST(CorruptionSweep, SharedCorpusTruncatedAndFlipped) {
    if (!fs::is_directory(kSharedCorpus)) GTEST_SKIP() << "no shared PSD corpus at " << kSharedCorpus;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(kSharedCorpus)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".psd" || ext == ".psb") && entry.file_size() <= 64 * 1024) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    for (const fs::path& path : files) {
        const test::ValidFile file{path.filename().string(), test::ReadBytes(path)};
        SCOPED_TRACE(file.name);
        ExpectCleanOutcome(file.bytes, file.name, false);
        SweepTruncations(file, 40);
        SweepFlips(file, 60, 7u + static_cast<std::uint32_t>(file.bytes.size()));
    }
}

// Through the file API the message carries the path the user would look for.
TEST(CorruptionSweep, TruncatedFileErrorNamesThePath) {
    test::TempDir dir;
    const test::ValidFile page = test::OurValidFiles(dir.Path()).front();
    const fs::path cut = dir / "cut page.psd";
    for (std::size_t length : {std::size_t{30}, page.bytes.size() / 3, page.bytes.size() / 2}) {
        SCOPED_TRACE(length);
        test::WriteBytes(cut, Bytes(page.bytes.begin(), page.bytes.begin() + static_cast<std::ptrdiff_t>(length)));
        LayeredDocument document;
        document.Params().PSD_LoadLayers = true;
        try {
            LoadFromFilePSD(document, cut);
            ADD_FAILURE() << "a truncated file loaded";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(cut.string()), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("truncated"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace pfg
