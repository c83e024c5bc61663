#pragma once

#include <filesystem>

#include "document/layered_document.h"

namespace pfg {

class OutputStream;

// Saves the document as PSD (version 2 when the extension is ".psb" in any case).
// The old file is replaced only once the new one is completely written.
void SaveToFilePSD(LayeredDocument& document, const std::filesystem::path& file);
void SaveToStreamPSD(LayeredDocument& document, OutputStream& stream);

}  // namespace pfg
