#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "document/layer_image.h"
#include "document/layered_document.h"

namespace pfg::bench {

using Bytes = std::vector<std::uint8_t>;

// Built once per run and shared by the benchmarks: the benchmark page as a
// document, as a saved PSD file, and its colour planes as rows.
const LayeredDocument& Page();
const std::filesystem::path& PageFile();  // the page saved in a temporary folder
std::uint64_t PageRawBytes();

// Every row of every plane of the page (colour channels, transparency, masks)
// in file order, each row as the writer hands it to PackBits.
const std::vector<Bytes>& PageRows();
// The same rows packed.
const std::vector<Bytes>& PagePackedRows();

// A grained 3000 x 2000 photo as the benchmark set holds, and its JPEG file bytes.
const LayerImage& Photo();
const Bytes& PhotoJpeg();

// The page with its six frames filled by the photo, as Prepare Templates
// flattens it.
const LayeredDocument& FilledPage();

}  // namespace pfg::bench
