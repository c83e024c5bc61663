#pragma once

#include "psd/psd_byte_reader.h"
#include "psd/psd_layer_record.h"

namespace pfg {

// The additional layer information of one record, read from the end of its
// name (the reader's position; nameStart is the name's length byte) to the
// end of the current bound (the record's extra data): the Unicode name
// ("luni"), the folder marks ("lsct", "lsdk") and the vector mask
// ("vmsk", "vsms", kept as bytes). Other blocks are skipped;
// a block that does not parse ends the walk without an error, since none of
// them is needed to draw the layer.
void PsdReadLayerTaggedBlocks(PsdByteReader& in, bool wideFile, std::uint64_t nameStart, PsdLayerRecord& record);

}  // namespace pfg
