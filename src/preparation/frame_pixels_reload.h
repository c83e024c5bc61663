#pragma once

#include <filesystem>
#include <vector>

#include "document/layered_document.h"

namespace pfg {

// Gives the listed layers of document their pixels again from file, which the
// document was loaded from with its current parameters. A file that no longer
// holds the same layers is an error naming it: the layers are then left
// without pixels rather than given another file's.
void ReloadLayerPixels(LayeredDocument& document, const std::filesystem::path& file, const std::vector<int>& layers);

}  // namespace pfg
