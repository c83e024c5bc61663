/*
 * Works out folder membership for each layer record in one pass over the bottom-to-top list,
 * keeping a stack of open folders, then copies the folders out record by record.
 */
#include "psd/psd_layer_groups.h"

namespace pfg {
namespace {

constexpr int kOpenFolder = 1;
constexpr int kClosedFolder = 2;
constexpr int kDivider = 3;

void NameFolder(LayerGroup& group, const PsdLayerRecord& folder) {
    group.Name = folder.DisplayName();
    group.Visible = (folder.flags & 0x02) == 0;
    group.Opacity = folder.opacity;
    group.BlendMode = folder.sectionBlendMode.value_or(folder.blendMode);
}

}  // namespace

std::vector<std::vector<LayerGroup>> PsdLayerGroups(const std::vector<PsdLayerRecord>& records) {
    std::vector<LayerGroup> groups;
    std::vector<std::size_t> open;  // indices into groups, innermost last
    std::vector<std::vector<std::size_t>> chains(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const PsdLayerRecord& r = records[i];
        if (r.sectionType == kDivider) {
            LayerGroup group;
            // A divider opens a default group with a 1-based Id in the order dividers appear;
            // NameFolder fills it in when its folder record comes.
            group.Id = static_cast<int>(groups.size()) + 1;
            groups.push_back(group);
            open.push_back(groups.size() - 1);
        } else if ((r.sectionType == kOpenFolder || r.sectionType == kClosedFolder) && !open.empty()) {
            NameFolder(groups[open.back()], r);
            open.pop_back();
        }
        // Taken after the record is handled, so a divider is inside its own folder and a folder
        // record outside it: records [divider, layer, folder] get chains {g1}, {g1}, {}.
        chains[i] = open;
    }
    // Copied only after every record is seen, so members get the name set by a folder record above
    // them.
    std::vector<std::vector<LayerGroup>> out(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        for (const std::size_t g : chains[i]) out[i].push_back(groups[g]);
    }
    return out;
}

}  // namespace pfg
