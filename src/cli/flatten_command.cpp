/*
 * Implements the flatten subcommand. It parses an optional --background colour and two paths,
 * chooses JPEG or PNG output from the extension of OUT, loads every layer of a PSD or PSB, and
 * writes the flattened image. Usage problems return kExitUsage before the file is read, and a load
 * failure prints the reason and returns kExitFailed. The JPEG output goes through
 * FlattenToPreviewJpeg, while the PNG output merges the layers and writes layer 0.
 */
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "document/layered_document.h"
#include "imaging/layers_merge_all.h"
#include "imaging/png_codec.h"
#include "imaging/preview_jpeg.h"
#include "io/core_count.h"
#include "psd/psd_loader.h"

namespace pfg::cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: plateforge-cli flatten [--background RRGGBB] FILE OUT\n"
    "\n"
    "Loads the layers of a PSD or PSB, flattens them over the background colour\n"
    "(white unless --background gives one as six hex digits) and writes OUT as\n"
    "JPEG (.jpg, .jpeg: the preview encoding, quality 70 at 72 dpi) or PNG (.png).\n"
    "\n"
    "Exit status: 0 when OUT was written, 1 when the file could not be read or\n"
    "OUT not written, 2 for wrong usage.\n";

std::optional<RgbColor> ParseColour(const std::string& text) {
    // Checking for exactly six hex digits first means std::stoul cannot throw here.
    if (text.size() != 6 || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); })) {
        return std::nullopt;
    }
    const unsigned long v = std::stoul(text, nullptr, 16);
    // Each cast keeps the low byte: "FF8000" gives v = 0xFF8000, so red is 255, green 128 (0x80)
    // and blue 0.
    return RgbColor{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

std::string LowerExtension(const fs::path& file) {
    std::string ext = file.extension().string();
    // "OUT.JPG" yields ".jpg", so the extension test below ignores case.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

int Usage(const std::string& why) {
    std::cerr << "plateforge-cli flatten: " << why << "\n" << kUsage;
    return kExitUsage;
}

int RunFlatten(const std::vector<std::string>& args) {
    RgbColor background{255, 255, 255};
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--background") {
            if (i + 1 >= args.size()) return Usage("--background needs a value");
            // The value is consumed with ++i, so it is never taken as a path.
            const auto colour = ParseColour(args[++i]);
            if (!colour) return Usage("--background takes six hex digits RRGGBB, not '" + args[i] + "'");
            background = *colour;
        } else if (args[i].size() > 1 && args[i][0] == '-') {
            return Usage("unknown option '" + args[i] + "'");
        } else {
            paths.push_back(args[i]);
        }
    }
    if (paths.size() != 2) return Usage("expected FILE OUT");
    const fs::path out = paths[1];
    const std::string ext = LowerExtension(out);
    const bool jpeg = ext == ".jpg" || ext == ".jpeg";
    // The output type is settled before the load, so a wrong extension costs no reading.
    if (!jpeg && ext != ".png") return Usage("OUT must end in .jpg, .jpeg or .png");

    LayeredDocument document;
    document.Background = background;
    document.Params().PSD_LoadLayers = true;
    document.Params().PSD_ReplaceLayers = true;
    // CMYK and L*a*b* layers stay in their own channels, so that they are
    // blended there and converted once, as the editor does.
    document.Params().IsNativePixelFormat = true;
    // Layer decoding may use one thread per core, and the JPEG flatten gets the same count.
    document.Params().PSD_Threads = CoreCount();
    if (!LoadFromFilePSD(document, paths[0])) {
        std::cerr << "plateforge-cli flatten: " << paths[0]
                  << ": not a PSD document of a supported version, channel count, depth or mode\n";
        return kExitFailed;
    }
    if (jpeg) {
        FlattenToPreviewJpeg(document, out, CoreCount());
    } else {
        LayersMergeAll(document);
        WritePng(document.Layers(0).Image, out);
    }
    return kExitOk;
}

const CommandRegistrar kRegistrar({"flatten", "flatten the layers of a PSD into a JPEG or PNG", kUsage,
                                   &RunFlatten});

}  // namespace
}  // namespace pfg::cli
