/*
 * Implements the export-layers subcommand. It loads one PSD or PSB twice, once with its layers and
 * once without, then writes each layer and the file's merged composite as PNG files into the given
 * folder. Usage errors return kExitUsage before anything is read, and a load failure returns
 * kExitFailed. The command registers itself through a static CommandRegistrar.
 */
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "document/layered_document.h"
#include "imaging/pixel_conversion.h"
#include "imaging/png_codec.h"
#include "io/error.h"
#include "psd/psd_loader.h"

namespace pfg::cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: plateforge-cli export-layers FILE DIR\n"
    "\n"
    "Writes every layer of a PSD or PSB, as a replacing load leaves them, to\n"
    "DIR/layer-NNN.png (RGBA; mask layers as grey), and the file's own merged\n"
    "composite (read without layers) to DIR/merged.png. DIR is created.\n"
    "\n"
    "Exit status: 0 when everything was written, 1 when the file could not be\n"
    "read or a PNG not written, 2 for wrong usage.\n";

std::string LayerFileName(int index) {
    char name[32];
    // %03d pads to three digits: index 7 gives layer-007.png, and index 1234 gives layer-1234.png.
    std::snprintf(name, sizeof name, "layer-%03d.png", index);
    return name;
}

// Content layers go out as RGBA whatever they hold; masks stay grey.
LayerImage ForExport(const Layer& layer) {
    LayerImage image = layer.Image;
    if (layer.IsMask) return image;
    if (image.Format() != PixelFormat::pf24RGB) ConvertPixelFormat(image, PixelFormat::pf24RGB);
    image.Alpha();
    return image;
}

bool Load(LayeredDocument& document, const std::string& file, bool layers) {
    document.Params().PSD_LoadLayers = layers;
    document.Params().PSD_ReplaceLayers = true;
    if (LoadFromFilePSD(document, file)) return true;
    std::cerr << "plateforge-cli export-layers: " << file
              << ": not a PSD document of a supported version, channel count, depth or mode\n";
    return false;
}

int RunExportLayers(const std::vector<std::string>& args) {
    // Arguments starting with '-' are refused so that an option such as --help is not read as a
    // path. An empty argument passes this check.
    if (args.size() != 2 || (!args[0].empty() && args[0][0] == '-') || (!args[1].empty() && args[1][0] == '-')) {
        std::cerr << "plateforge-cli export-layers: expected FILE DIR\n" << kUsage;
        return kExitUsage;
    }
    const std::string& file = args[0];
    const fs::path folder = args[1];
    LayeredDocument layered;
    if (!Load(layered, file, true)) return kExitFailed;
    LayeredDocument flat;
    // The second load, without layers, yields the file's own composite, which is then written from
    // layer 0.
    if (!Load(flat, file, false)) return kExitFailed;
    // The folder and any missing parents are created only after both loads succeed, so a file that
    // cannot be read leaves nothing on disk.
    fs::create_directories(folder);
    for (int i = 0; i < layered.LayersCount(); ++i) {
        WritePng(ForExport(layered.Layers(i)), folder / LayerFileName(i));
    }
    WritePng(flat.Layers(0).Image, folder / "merged.png");
    std::cout << layered.LayersCount() << " layers and merged.png written to " << folder.string() << "\n";
    return kExitOk;
}

const CommandRegistrar kRegistrar({"export-layers", "write every layer of a PSD and its composite as PNG files",
                                   kUsage, &RunExportLayers});

}  // namespace
}  // namespace pfg::cli
