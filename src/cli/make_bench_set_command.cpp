/*
 * Implements "make-bench-set", which writes a fixed benchmark folder of grained photos,
 * backgrounds and layered album pages. Every item's content comes from RandomSource::ItemSeed with
 * one constant seed and a per-item index, so repeated runs write the same files. RunMakeBenchSet
 * creates the folder tree first, then WritePictures fills Photos and Background, and WritePages
 * writes Templates and returns the per-page raw size for the summary line.
 */
#include <iostream>
#include <string>

#include "batch/random_source.h"
#include "cli/cli_command.h"
#include "demo/bench_pages.h"
#include "demo/demo_files.h"
#include "demo/demo_pictures.h"
#include "psd/psd_saver.h"

namespace pfg::cli {

namespace {

using namespace demo;

constexpr char kUsage[] =
    "usage: plateforge-cli make-bench-set DIR\n\n"
    "Builds the benchmark install folder in DIR: 20 album pages of 2480 x 1748\n"
    "pixels in Templates (ten layers, six masked frames, noisy paper), 10\n"
    "landscape photos of 3000 x 2000 and 10 portrait photos of 2000 x 3000 in\n"
    "Photos, three backgrounds in Background and an empty Output. The same\n"
    "files come out on every machine. Existing files of the same names are\n"
    "replaced.\n";

constexpr std::uint64_t kBenchSeed = 20240917;
constexpr int kPhotoLongSide = 3000;
constexpr int kPhotoShortSide = 2000;
constexpr int kBackgrounds = 3;
// Camera-like files: quality 90 keeps the decoder as busy as real photos do.
constexpr int kPhotoQuality = 90;

void WritePictures(const std::filesystem::path& dir) {
    // The index offsets (i, 100 + i, 200 + i, and 300 + i in WritePages) keep the seeds of
    // landscape photos, portrait photos, backgrounds and pages apart while each group stays under
    // 100 items. Each photo is grained with its own seed, so the grain varies from file to file.
    for (int i = 1; i <= kBenchPhotosPerOrientation; ++i) {
        const std::uint64_t landscape = RandomSource::ItemSeed(kBenchSeed, i);
        const std::uint64_t portrait = RandomSource::ItemSeed(kBenchSeed, 100 + i);
        WriteJpegFile(Grained(DrawDemoPhoto(kPhotoLongSide, kPhotoShortSide, landscape), landscape),
                      dir / "Photos" / "Landscape" / NumberedJpegName("landscape", i), kPhotoQuality);
        WriteJpegFile(Grained(DrawDemoPhoto(kPhotoShortSide, kPhotoLongSide, portrait), portrait),
                      dir / "Photos" / "Portrait" / NumberedJpegName("portrait", i), kPhotoQuality);
    }
    for (int i = 1; i <= kBackgrounds; ++i) {
        // Backgrounds are twice 2480 pixels wide and 1748 high, the size of two bench pages side
        // by side.
        WriteJpegFile(DrawDemoBackground(2 * 2480, 1748, RandomSource::ItemSeed(kBenchSeed, 200 + i)),
                      dir / "Background" / NumberedJpegName("background", i), kPhotoQuality);
    }
}

// Returns the raw plane bytes of the last page, which every page shares.
std::uint64_t WritePages(const std::filesystem::path& dir) {
    std::uint64_t rawBytes = 0;
    for (int i = 1; i <= kBenchPageCount; ++i) {
        LayeredDocument page = BuildBenchPage(RandomSource::ItemSeed(kBenchSeed, 300 + i));
        rawBytes = RawPlaneBytes(page);
        SaveToFilePSD(page, dir / "Templates" / BenchPageName(i));
    }
    return rawBytes;
}

int RunMakeBenchSet(const std::vector<std::string>& args) {
    // A DIR longer than one character that starts with '-' is rejected as a misplaced option.
    if (args.size() != 1 || (args[0].size() > 1 && args[0][0] == '-')) {
        std::cerr << "plateforge-cli make-bench-set: give exactly one DIR\n\n" << kUsage;
        return kExitUsage;
    }
    const std::filesystem::path dir = args[0];
    // The folder tree is created before any writer runs.
    MakeFolders(dir, {"Photos/Landscape", "Photos/Portrait", "Background", "Templates", "Output"});
    WritePictures(dir);
    const std::uint64_t rawBytes = WritePages(dir);
    std::cout << "benchmark set ready: " << dir.string() << " (" << kBenchPageCount << " pages of "
              << rawBytes << " raw plane bytes each, " << 2 * kBenchPhotosPerOrientation << " photos)\n";
    return kExitOk;
}

const CommandRegistrar kRegistrar{
    {"make-bench-set", "build the benchmark install folder (20 pages, 20 photos)", kUsage, &RunMakeBenchSet}};

}  // namespace
}  // namespace pfg::cli
