#pragma once

#include <vector>

#include "psd/psd_layer_record.h"
#include "psd/psd_reader_context.h"

namespace pfg {

// Reads count layer records from the current position; channel lengths are
// 8 bytes wide in version 2. Rectangles and counts are checked against the
// limits, so later allocations can trust them.
std::vector<PsdLayerRecord> PsdReadLayerRecords(TPSDReaderContext& ctx, std::uint32_t count);

// A layer with the record's attributes and an empty image.
std::unique_ptr<Layer> PsdMakeLayer(const PsdLayerRecord& record);

// "layer 3 'Frame 2'" for error messages; index counts from 0 in file order.
std::string PsdRecordLabel(const PsdLayerRecord& record, std::size_t index);

}  // namespace pfg
