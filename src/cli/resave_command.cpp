/*
 * Implements "resave", which loads a PSD or PSB with its layers and writes it again, either to OUT
 * or over the input path. Loading uses as many threads as CoreCount reports. A load that returns
 * false gives the failure status; errors thrown while saving are left for main to report.
 */
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "document/layered_document.h"
#include "io/core_count.h"
#include "psd/psd_loader.h"
#include "psd/psd_saver.h"

namespace pfg::cli {
namespace {

constexpr const char* kUsage =
    "usage: plateforge-cli resave FILE [OUT]\n"
    "\n"
    "Loads the PSD or PSB FILE with its layers and saves it again, to OUT or over\n"
    "FILE itself: masks as user masks, every layer with transparency, PackBits\n"
    "data, the canvas, the stored resolution and the metadata kept, names in\n"
    "Unicode, blend modes, clipping and folders as the file had them. A colour\n"
    "profile that does not fit the RGB pixels of a converted document is not\n"
    "written. An OUT ending in \".psb\" (any case) is written as a large document\n"
    "(version 2), anything else as version 1. The old file is replaced only once\n"
    "the new one is complete.\n"
    "\n"
    "Exit status: 0 when saved, 1 when the file could not be read or written,\n"
    "2 for wrong usage.\n";

int Resave(const std::vector<std::string>& args) {
    // resave has no options, so any argument longer than one character that starts with '-' is
    // rejected before the argument count is checked.
    for (const auto& arg : args) {
        if (arg.size() > 1 && arg[0] == '-') {
            std::cerr << "plateforge-cli resave: unknown option '" << arg << "'\n" << kUsage;
            return kExitUsage;
        }
    }
    if (args.empty() || args.size() > 2) {
        std::cerr << "plateforge-cli resave: expected FILE and an optional OUT\n" << kUsage;
        return kExitUsage;
    }
    const std::string& in = args[0];
    // Without OUT, the output path is the input path itself.
    const std::string& out = args.size() == 2 ? args[1] : args[0];
    LayeredDocument document;
    document.Params().PSD_LoadLayers = true;
    document.Params().PSD_ReplaceLayers = true;
    // Thread count for the load, taken from CoreCount.
    document.Params().PSD_Threads = CoreCount();
    if (!LoadFromFilePSD(document, in)) {
        std::cerr << "plateforge-cli resave: " << in << ": not a PSD or PSB file this program reads\n";
        return kExitFailed;
    }
    SaveToFilePSD(document, out);
    return kExitOk;
}

const CommandRegistrar kRegistrar({"resave", "load a PSD or PSB with its layers and save it again (PSD or PSB)",
                                   kUsage, &Resave});

}  // namespace
}  // namespace pfg::cli
