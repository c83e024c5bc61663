#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <span>
#include <string_view>
#include <vector>

#include "document/io_params.h"
#include "document/layer_image.h"
#include "imaging/resample.h"

namespace pfg {

// Decodes a JPEG (baseline or progressive; grey, RGB, CMYK or YCCK) to pf24RGB.
// sourceName only names the data in error messages. The EXIF orientation is not applied.
LayerImage DecodeJpeg(std::span<const std::uint8_t> data, std::string_view sourceName);
// The same with a tighter pixel cap than the default 1 Gpx, checked before any
// pixel memory is taken (embedded thumbnails, fuzzing).
LayerImage DecodeJpeg(std::span<const std::uint8_t> data, std::string_view sourceName, std::uint64_t maxPixels);

// The size a picture of widthPx x heightPx is to be resized to.
using FitSize = std::function<std::pair<int, int>(int widthPx, int heightPx)>;

// DecodeJpeg at eighths/8 of the picture's size (1 to 8; see jpeg_decode_scale.h).
LayerImage DecodeJpegScaled(std::span<const std::uint8_t> data, std::string_view sourceName, int eighths);

// The picture resized with the filter to the size fit gives for its full
// size, decoded at the smallest of 1/8, 1/4 and 1/2 that still covers the
// fitted size (JpegDecodeEighths): a photo shown in a small frame is never
// decoded whole. The result is DecodeJpegScaled at that scale followed by
// ResampleImage. With the nearest-neighbour filter the scaled picture is not
// kept either: every scanline is decoded into one reused row and only the
// pixels the filter takes are kept. An error raised by fit passes through
// unchanged; a fitted side below 1 is refused with ErrorKind::Limit.
LayerImage DecodeJpegFitted(std::span<const std::uint8_t> data, std::string_view sourceName, const FitSize& fit,
                            ResampleFilter filter);

struct JpegEncodeOptions {
    int quality = 80;
    int smoothing = 0;
    bool previewSampling = false;  // luminance 2x2, chroma 1x1 (4:2:0)
    bool writeJfifDensity = false;
    int dpiX = 72;
    int dpiY = 72;
    const IOParams* metadata = nullptr;  // ICC, IPTC and XMP segments when present
    // Called with n before the encoder first reads row n - 1, returning once
    // rows [0, n) are final: the picture may still be being drawn by another
    // thread (which must then be pf24RGB). It may raise to end the encoding.
    std::function<void(int rows)> awaitRows = nullptr;
};

// Encodes a pf24RGB image (other formats are converted on a copy).
std::vector<std::uint8_t> EncodeJpeg(const LayerImage& image, const JpegEncodeOptions& options);

}  // namespace pfg
