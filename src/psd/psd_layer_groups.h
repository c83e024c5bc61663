#pragma once

#include <vector>

#include "document/layer_group.h"
#include "psd/psd_layer_record.h"

namespace pfg {

// The folders each record sits in, outermost first, one chain per record.
// Records run bottom to top, so a folder's hidden closing divider comes before
// its members and the record that names the folder (with its visibility,
// opacity and blend mode) after them. A folder record's own chain is that of
// its parent. Dividers without a folder record make a default folder; folder
// records without a divider enclose nothing.
std::vector<std::vector<LayerGroup>> PsdLayerGroups(const std::vector<PsdLayerRecord>& records);

}  // namespace pfg
