#pragma once

#include <vector>

#include "document/layer_group.h"
#include "psd/psd_write_context.h"

namespace pfg {

// One record of the written layer list, bottom to top: a content layer of the
// document, the hidden divider that closes a folder (it stands below the
// folder's members), or the record that names the folder (above them).
struct PsdRecordEntry {
    enum class Kind { Layer, FolderEnd, Folder };
    Kind kind = Kind::Layer;
    int layerIndex = -1;                // for Layer
    const LayerGroup* group = nullptr;  // for FolderEnd and Folder
};

// The records for the layers' Groups chains: each run of layers sharing a
// folder (by Id) is enclosed in its divider and folder records, so that a
// hidden folder, its opacity and its blend mode reach the file. Mask layers
// are no records of their own. The entries point into the layers' Groups.
std::vector<PsdRecordEntry> PsdPlanRecords(const PsdLayerList& layers);

}  // namespace pfg
