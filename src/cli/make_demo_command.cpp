#include <iostream>
#include <string>

#include "cli/cli_command.h"
#include "cli/demo_pictures.h"
#include "cli/demo_templates.h"
#include "document/error.h"
#include "imaging/file_bytes.h"
#include "imaging/jpeg_codec.h"
#include "preparation/random_source.h"
#include "preparation/tag_placeholders.h"
#include "psd/psd_saver.h"

namespace pfg::cli {

namespace {

constexpr char kUsage[] =
    "usage: plateforge-cli make-demo DIR\n\n"
    "Builds a demo install folder in DIR: sample photos in Photos/Landscape and\n"
    "Photos/Portrait, spread backgrounds in Background, page templates in\n"
    "Templates (and, already tagged, in Left and Right for the spreads), and\n"
    "empty Output, Data and Styles folders. Existing files of the same names\n"
    "are replaced.\n";

constexpr int kPhotosPerOrientation = 10;
constexpr int kBackgrounds = 3;
constexpr int kPhotoLongSide = 3000;
constexpr int kPhotoShortSide = 2000;
// A fixed seed: the demo is the same picture set on every machine.
constexpr std::uint64_t kDemoSeed = 20240501;

void MakeFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) throw Error(ErrorKind::Io, "cannot create folder '" + folder.string() + "': " + ec.message());
}

void WriteJpeg(const LayerImage& image, const std::filesystem::path& file) {
    JpegEncodeOptions options;
    options.quality = 85;
    WriteFileReplacing(file, EncodeJpeg(image, options));
}

std::string Numbered(const std::string& stem, int number) {
    return stem + (number < 10 ? "_0" : "_") + std::to_string(number) + ".jpg";
}

void WritePhotos(const std::filesystem::path& dir) {
    for (int i = 1; i <= kPhotosPerOrientation; ++i) {
        WriteJpeg(DrawDemoPhoto(kPhotoLongSide, kPhotoShortSide, RandomSource::ItemSeed(kDemoSeed, i)),
                  dir / "Photos" / "Landscape" / Numbered("landscape", i));
        WriteJpeg(DrawDemoPhoto(kPhotoShortSide, kPhotoLongSide, RandomSource::ItemSeed(kDemoSeed, 100 + i)),
                  dir / "Photos" / "Portrait" / Numbered("portrait", i));
    }
    for (int i = 1; i <= kBackgrounds; ++i) {
        WriteJpeg(DrawDemoBackground(kDemoPageWidth, kDemoPageHeight, RandomSource::ItemSeed(kDemoSeed, 200 + i)),
                  dir / "Background" / Numbered("background", i));
    }
}

// Templates keeps the designer's files for Prepare Templates; Left and Right
// get them tagged, as Prepare Templates leaves them, for the spreads batch.
void WriteTemplates(const std::filesystem::path& dir) {
    int index = 0;
    for (const DemoTemplate& layout : DemoTemplates()) {
        LayeredDocument document = BuildDemoTemplate(layout, RandomSource::ItemSeed(kDemoSeed, 300 + index++));
        const std::string name = DemoTemplateName(layout);
        SaveToFilePSD(document, dir / "Templates" / name);
        TagPlaceholders(document);
        SaveToFilePSD(document, dir / (layout.side == "left" ? "Left" : "Right") / name);
    }
}

int RunMakeDemo(const std::vector<std::string>& args) {
    if (args.size() != 1 || (!args[0].empty() && args[0][0] == '-')) {
        std::cerr << "plateforge-cli make-demo: give exactly one DIR\n\n" << kUsage;
        return kExitUsage;
    }
    const std::filesystem::path dir = args[0];
    for (const char* sub : {"Photos/Landscape", "Photos/Portrait", "Background", "Templates", "Left", "Right",
                            "Output", "Data", "Styles"}) {
        MakeFolder(dir / sub);
    }
    WritePhotos(dir);
    WriteTemplates(dir);
    std::cout << "demo install folder ready: " << dir.string() << " (" << 2 * kPhotosPerOrientation
              << " sample photos, " << kBackgrounds << " backgrounds, " << DemoTemplates().size()
              << " templates)\n";
    return kExitOk;
}

const CommandRegistrar kRegistrar{{"make-demo", "build a demo install folder with photos and templates", kUsage,
                                   &RunMakeDemo}};

}  // namespace
}  // namespace pfg::cli
