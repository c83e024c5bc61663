#pragma once

#include "document/io_params.h"

namespace pfg {

// Drops the kept ICC profile unless it describes RGB (bytes 16 to 19 of its
// header name the colour space), noting its size in DroppedICCProfileBytes:
// once the pixels are RGB, a CMYK or grey profile written beside them makes
// other programs fail to build a colour transform or show wrong colours.
void DropProfileUnlessRgb(IOParams& params);

}  // namespace pfg
