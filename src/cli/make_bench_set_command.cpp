#include <iostream>
#include <string>

#include "batch/random_source.h"
#include "cli/cli_command.h"
#include "demo/bench_pages.h"
#include "demo/demo_pictures.h"
#include "imaging/jpeg_codec.h"
#include "io/error.h"
#include "io/file_bytes.h"
#include "psd/psd_saver.h"

namespace pfg::cli {

namespace {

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

void MakeFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) throw Error(ErrorKind::Io, "cannot create folder '" + folder.string() + "': " + ec.message());
}

// Sensor grain: the drawn scenes are smooth, and a smooth JPEG decodes much
// faster than a camera's file of the same size.
LayerImage Grained(LayerImage image, std::uint64_t seed) {
    std::uint32_t state = static_cast<std::uint32_t>(seed | 1u);
    for (std::uint8_t& byte : image.Pixels()) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const int v = byte + static_cast<int>(state % 13u) - 6;
        byte = static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
    }
    return image;
}

void WriteJpeg(const LayerImage& image, const std::filesystem::path& file) {
    JpegEncodeOptions options;
    options.quality = kPhotoQuality;
    WriteFileReplacing(file, EncodeJpeg(image, options));
}

std::string Numbered(const std::string& stem, int number) {
    return stem + (number < 10 ? "_0" : "_") + std::to_string(number) + ".jpg";
}

void WritePictures(const std::filesystem::path& dir) {
    for (int i = 1; i <= kBenchPhotosPerOrientation; ++i) {
        const std::uint64_t landscape = RandomSource::ItemSeed(kBenchSeed, i);
        const std::uint64_t portrait = RandomSource::ItemSeed(kBenchSeed, 100 + i);
        WriteJpeg(Grained(DrawDemoPhoto(kPhotoLongSide, kPhotoShortSide, landscape), landscape),
                  dir / "Photos" / "Landscape" / Numbered("landscape", i));
        WriteJpeg(Grained(DrawDemoPhoto(kPhotoShortSide, kPhotoLongSide, portrait), portrait),
                  dir / "Photos" / "Portrait" / Numbered("portrait", i));
    }
    for (int i = 1; i <= kBackgrounds; ++i) {
        WriteJpeg(DrawDemoBackground(2 * 2480, 1748, RandomSource::ItemSeed(kBenchSeed, 200 + i)),
                  dir / "Background" / Numbered("background", i));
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
    if (args.size() != 1 || (args[0].size() > 1 && args[0][0] == '-')) {
        std::cerr << "plateforge-cli make-bench-set: give exactly one DIR\n\n" << kUsage;
        return kExitUsage;
    }
    const std::filesystem::path dir = args[0];
    for (const char* sub : {"Photos/Landscape", "Photos/Portrait", "Background", "Templates", "Output"}) {
        MakeFolder(dir / sub);
    }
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
