#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/layered_document.h"

namespace pfg::demo {

// The benchmark album page: the demo page size with ten content layers (a
// noisy paper background, two translucent ribbons, six photo frames with a
// soft mask each, a ring ornament). The noise keeps PackBits from finding
// runs, as scanned paper textures do in real templates.
constexpr int kBenchPageCount = 20;
constexpr int kBenchPhotosPerOrientation = 10;

LayeredDocument BuildBenchPage(std::uint64_t seed);

// "page_NN_003_003.psd", NN from 01: three landscape and three portrait
// frames, in the stem's last seven characters where the pairing batch reads them.
std::string BenchPageName(int number);

// Bytes of every uncompressed plane the saved page holds: colour channels,
// transparency (every layer has one once saved) and masks.
std::uint64_t RawPlaneBytes(const LayeredDocument& document);

}  // namespace pfg::demo
