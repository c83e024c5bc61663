#pragma once

#include <filesystem>

#include "document/layered_document.h"
#include "psd/psd_limits.h"

namespace pfg {

class InputStream;

// Loads a PSD or PSB into the document as its IOParams ask (PSD_LoadLayers,
// PSD_ReplaceLayers, ...). Returns false when the header is refused; raises
// pfg::Error for a file that cannot be opened, is truncated or breaks a limit.
// Tests and fuzz targets pass tighter limits than the defaults.
// Why a load that returned false failed, for messages that name the file.
inline constexpr char kPsdHeaderRefused[] =
    "not a PSD or PSB file, or one whose bit depth or colour mode this program does not read (its header is "
    "refused)";

bool LoadFromFilePSD(LayeredDocument& document, const std::filesystem::path& file);
bool LoadFromStreamPSD(LayeredDocument& document, InputStream& stream, const PsdLimits& limits = PsdLimits{});

}  // namespace pfg
