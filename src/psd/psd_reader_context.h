#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/io_params.h"
#include "document/layer.h"
#include "psd/psd_byte_reader.h"
#include "psd/psd_header.h"
#include "psd/psd_limits.h"
#include "psd/psd_progress.h"

namespace pfg {

using TColorMapChannel = std::array<std::uint8_t, 256>;
// The indexed colour table: 256 red, then 256 green, then 256 blue values.
struct TColorMap {
    TColorMapChannel red{}, green{}, blue{};
};

using PsdLayerList = std::vector<std::unique_ptr<Layer>>;

// The state of one read, discarded at its end.
struct TPSDReaderContext {
    PsdByteReader& Stream;
    IOParams& params;
    PsdProgress& XProgress;
    const PsdLimits& limits;
    TPSDHeader header;
    std::optional<TColorMap> colormap;
    int transpindex = -1;
    PsdLayerList* layers = nullptr;
    bool LoadLayers = false;
    LayerImage* MergedBitmap = nullptr;
    bool thumbnailLoaded = false;
    bool hasICC = false;
    // Layer pixel data stood in the file before the merged composite, so a
    // composite cut short after it is kept as far as it goes instead of failing
    // the load (writers that crash while saving the preview). A record count
    // alone does not earn this: it costs a hostile file four bytes.
    bool layerPixelsPresent = false;
    std::uint64_t decodedBytes = 0;

    // Counts pixel memory against limits.maxDecodedBytes before it is allocated.
    void ChargeDecoded(std::uint64_t bytes, const std::string& what);
};

}  // namespace pfg
