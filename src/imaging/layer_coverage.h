#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "document/layered_document.h"
#include "imaging/path_coverage.h"

namespace pfg {

// The mask that shapes layer index of the document, or null: a disabled mask
// hides nothing and counts as none.
const Layer* ActiveMask(const LayeredDocument& document, int index);

// Rows a drawing reuses from one layer row to the next.
struct CoverageScratch {
    std::vector<std::uint8_t> maskBgr;
    std::vector<std::uint8_t> vector;
    PathScratch path;
};

// Coverage of pixels [docX0, docX0 + coverage.size()) of document row docY of
// a layer, before its opacity: its transparency times its mask times its
// vector mask (when given), each read as 0..1. Outside the mask's rectangle
// the mask is its default colour; a mask's density softens it. The span must
// lie inside the layer's rectangle.
void LayerRowCoverage(const Layer& layer, const Layer* mask, const PathCoverage* vector, std::int64_t docY,
                      std::int64_t docX0, std::span<std::uint8_t> coverage, CoverageScratch& scratch);

}  // namespace pfg
