/*
 * Turns the flat layer list into the ordered records of the written layer list, wrapping each run
 * of layers that share group Ids in divider and folder records.
 */
#include "psd/psd_write_folders.h"

namespace pfg {

std::vector<PsdRecordEntry> PsdPlanRecords(const PsdLayerList& layers) {
    std::vector<PsdRecordEntry> plan;
    std::vector<const LayerGroup*> open;  // outermost first
    const auto closeDownTo = [&](std::size_t depth) {
        while (open.size() > depth) {
            plan.push_back({PsdRecordEntry::Kind::Folder, -1, open.back()});
            open.pop_back();
        }
    };
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (layers[i]->IsMask) continue;
        const std::vector<LayerGroup>& chain = layers[i]->Groups;
        std::size_t shared = 0;
        while (shared < open.size() && shared < chain.size() && open[shared]->Id == chain[shared].Id) ++shared;
        closeDownTo(shared);
        for (std::size_t g = shared; g < chain.size(); ++g) {
            plan.push_back({PsdRecordEntry::Kind::FolderEnd, -1, &chain[g]});
            open.push_back(&chain[g]);
        }
        plan.push_back({PsdRecordEntry::Kind::Layer, static_cast<int>(i), nullptr});
    }
    closeDownTo(0);
    return plan;
}

}  // namespace pfg
