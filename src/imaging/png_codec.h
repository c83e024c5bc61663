#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "document/layer_image.h"

namespace pfg {

// Decodes a PNG to pf24RGB: palette and grey expand, 16-bit samples keep their
// high byte, and transparency (an alpha channel or tRNS) becomes an AlphaChannel.
// sourceName only names the data in error messages.
LayerImage DecodePng(std::span<const std::uint8_t> data, std::string_view sourceName);
// The same with a tighter pixel cap than the default 1 Gpx, checked before any
// pixel memory is taken.
LayerImage DecodePng(std::span<const std::uint8_t> data, std::string_view sourceName, std::uint64_t maxPixels);

// Encodes 8-bit grey (pf1g, pf8g, pf16g), RGB, or RGBA when the image has an
// AlphaChannel; other formats are converted on a copy.
std::vector<std::uint8_t> EncodePng(const LayerImage& image);

// EncodePng into a file, written through a temporary file and renamed.
void WritePng(const LayerImage& image, const std::filesystem::path& file);

}  // namespace pfg
