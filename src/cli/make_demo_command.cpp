/*
 * Implements "make-demo", which writes a demo install folder of photos, backgrounds and page
 * templates. Items are drawn from one fixed seed with per-item indices, so every run gives the
 * same set. --small divides every size by ten for quick checks. WriteTemplates builds each layout
 * twice from the same seed: once as a plain page in Templates, and once spread-wide and tagged in
 * Left or Right.
 */
#include <iostream>
#include <string>

#include "batch/random_source.h"
#include "cli/cli_command.h"
#include "demo/demo_files.h"
#include "demo/demo_pictures.h"
#include "demo/demo_templates.h"
#include "preparation/tag_placeholders.h"
#include "psd/psd_saver.h"

namespace pfg::cli {

namespace {

using namespace demo;

constexpr char kUsage[] =
    "usage: plateforge-cli make-demo [--small] DIR\n\n"
    "Builds a demo install folder in DIR: sample photos in Photos/Landscape and\n"
    "Photos/Portrait, spread backgrounds in Background, page templates in\n"
    "Templates (and, already tagged, in Left and Right for the spreads), and\n"
    "empty Output, Data and Styles folders. Existing files of the same names\n"
    "are replaced.\n\n"
    "  --small  draw everything at a tenth of its size (for quick checks)\n";

constexpr int kPhotosPerOrientation = 10;
constexpr int kBackgrounds = 3;
constexpr int kSmallDivisor = 10;
constexpr int kPhotoLongSide = 3000;
constexpr int kPhotoShortSide = 2000;
// A fixed seed: the demo is the same picture set on every machine.
constexpr std::uint64_t kDemoSeed = 20240501;

// JPEG quality of the demo's photos and backgrounds.
constexpr int kDemoQuality = 85;

void WritePhotos(const std::filesystem::path& dir, int divisor) {
    // Integer division, so --small turns 3000 x 2000 into 300 x 200. Unlike the bench set, the
    // photos here are not grained.
    const int longSide = kPhotoLongSide / divisor;
    const int shortSide = kPhotoShortSide / divisor;
    for (int i = 1; i <= kPhotosPerOrientation; ++i) {
        WriteJpegFile(DrawDemoPhoto(longSide, shortSide, RandomSource::ItemSeed(kDemoSeed, i)),
                      dir / "Photos" / "Landscape" / NumberedJpegName("landscape", i), kDemoQuality);
        WriteJpegFile(DrawDemoPhoto(shortSide, longSide, RandomSource::ItemSeed(kDemoSeed, 100 + i)),
                      dir / "Photos" / "Portrait" / NumberedJpegName("portrait", i), kDemoQuality);
    }
    for (int i = 1; i <= kBackgrounds; ++i) {
        // Backgrounds are sized from the demo page constants, divided the same way as the photos.
        WriteJpegFile(DrawDemoBackground(kDemoPageWidth / divisor, kDemoPageHeight / divisor,
                                         RandomSource::ItemSeed(kDemoSeed, 200 + i)),
                      dir / "Background" / NumberedJpegName("background", i), kDemoQuality);
    }
}

// Templates keeps the designer's single pages for Prepare Templates; Left and
// Right get the same pages laid on spread-wide canvases and tagged, as Prepare
// Templates leaves them, for the spreads batch.
void WriteTemplates(const std::filesystem::path& dir, int divisor) {
    int index = 0;
    for (const DemoTemplate& layout : DemoTemplates(divisor)) {
        // The first template uses index 300, apart from the photo and background indices. The page
        // and its spread share this seed so they carry the same drawing.
        const std::uint64_t seed = RandomSource::ItemSeed(kDemoSeed, 300 + index++);
        const std::string name = DemoTemplateName(layout);
        LayeredDocument page = BuildDemoTemplate(layout, seed, divisor);
        SaveToFilePSD(page, dir / "Templates" / name);
        LayeredDocument spread = BuildDemoTemplate(layout, seed, divisor, true);
        // Tagging runs before saving, so the files in Left and Right are stored already tagged.
        TagPlaceholders(spread);
        // A side of "left" goes to Left; any other value goes to Right.
        SaveToFilePSD(spread, dir / (layout.side == "left" ? "Left" : "Right") / name);
    }
}

int RunMakeDemo(const std::vector<std::string>& args) {
    int divisor = 1;
    std::vector<std::string> positional;
    for (const std::string& arg : args) {
        if (arg == "--small") {
            divisor = kSmallDivisor;
        } else if (!arg.empty() && arg[0] == '-') {
            std::cerr << "plateforge-cli make-demo: unknown option '" << arg << "'\n\n" << kUsage;
            return kExitUsage;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 1) {
        std::cerr << "plateforge-cli make-demo: give exactly one DIR\n\n" << kUsage;
        return kExitUsage;
    }
    const std::filesystem::path dir = positional[0];
    MakeFolders(dir, {"Photos/Landscape", "Photos/Portrait", "Background", "Templates", "Left", "Right", "Output",
                      "Data", "Styles"});
    WritePhotos(dir, divisor);
    WriteTemplates(dir, divisor);
    // The template count printed here is taken from DemoTemplates() called without a divisor.
    std::cout << "demo install folder ready: " << dir.string() << " (" << 2 * kPhotosPerOrientation
              << " sample photos, " << kBackgrounds << " backgrounds, " << DemoTemplates().size()
              << " templates)\n";
    return kExitOk;
}

const CommandRegistrar kRegistrar{{"make-demo", "build a demo install folder with photos and templates", kUsage,
                                   &RunMakeDemo}};

}  // namespace
}  // namespace pfg::cli
