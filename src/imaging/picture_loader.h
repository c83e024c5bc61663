#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/layer_image.h"
#include "imaging/jpeg_codec.h"
#include "imaging/resample.h"

namespace pfg {

// One picture format the loader knows: its extensions, a content probe and a decoder.
struct PictureFormat {
    std::string name;
    std::vector<std::string> extensions;  // lower case, with the dot
    bool (*probe)(std::span<const std::uint8_t> head);
    LayerImage (*decode)(std::span<const std::uint8_t> data, std::string_view sourceName);
    // Decodes straight to the fitted size, no larger than it needs to (see
    // DecodeJpegFitted); formats without one are decoded whole and resized.
    LayerImage (*decodeFitted)(std::span<const std::uint8_t> data, std::string_view sourceName, const FitSize& fit,
                               ResampleFilter filter) = nullptr;
};

// JPEG and PNG. The PSD reader adds its own entry (see psd/psd_picture_format.h).
std::span<const PictureFormat> DefaultPictureFormats();

// Loads a picture to pf24RGB (with an AlphaChannel where the file has transparency):
// the format is chosen by extension; when that load fails, by content, once more.
// Errors name the file and the reason.
LayerImage LoadPicture(const std::filesystem::path& file,
                       std::span<const PictureFormat> formats = DefaultPictureFormats());

// LoadPicture, then ResampleImage to the size fit gives for the decoded size,
// with the filter. A picture that decodes empty is returned as it is. A JPEG
// is decoded at the smallest of 1/8, 1/4 and 1/2 of its size that still
// covers the fitted size, and never exists at full size in memory when it
// is shrunk with the nearest-neighbour filter.
// An error raised by fit ends the load; it is not taken for a decoding failure.
LayerImage LoadPictureFitted(const std::filesystem::path& file, std::span<const PictureFormat> formats,
                             const FitSize& fit, ResampleFilter filter);

}  // namespace pfg
