/*
 * Allocates, copies, fills and clears the pixel buffer of a layer image. Allocate builds the new
 * buffer before touching any field, so a refused or failed allocation leaves the image as it was.
 * Fill builds one pixel in the image's format through the format table's BGR converter, then
 * repeats it over every row.
 */
#include "document/layer_image.h"

#include <algorithm>
#include <array>
#include <string>

#include "document/colour_math.h"
#include "io/error.h"

namespace pfg {

LayerImage::LayerImage(int widthPx, int heightPx, PixelFormat format) { Allocate(widthPx, heightPx, format); }

// Every member copies as a value except the alpha pointer, which gets a new AlphaChannel built
// from the source's, or stays null.
LayerImage::LayerImage(const LayerImage& other)
    : width_(other.width_),
      height_(other.height_),
      format_(other.format_),
      rowBytes_(other.rowBytes_),
      pixels_(other.pixels_),
      palette_(other.palette_),
      alpha_(other.alpha_ ? std::make_unique<AlphaChannel>(*other.alpha_) : nullptr) {}

// The whole copy is built before this object changes, so if copying throws, the target keeps its
// old contents.
LayerImage& LayerImage::operator=(const LayerImage& other) {
    if (this != &other) {
        LayerImage copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void LayerImage::Allocate(int widthPx, int heightPx, PixelFormat format) {
    if (widthPx < 0 || heightPx < 0) {
        throw Error(ErrorKind::Limit, "image size " + std::to_string(widthPx) + "x" + std::to_string(heightPx) +
                                          " is negative");
    }
    const std::uint64_t rowBytes = pfg::RowBytes(format, static_cast<std::uint64_t>(widthPx));
    const std::uint64_t alphaRow = static_cast<std::uint64_t>(widthPx);
    // Compares (row + alpha row) bytes with limit / height, so the product is never formed and
    // cannot overflow. For width 100000 in pf24RGB that is 300000 + 100000 = 400000 bytes per row,
    // so heights above 42949 are refused.
    if (heightPx != 0 && (rowBytes + alphaRow) > kMaxImageBytes / static_cast<std::uint64_t>(heightPx)) {
        throw Error(ErrorKind::Limit, "image of " + std::to_string(widthPx) + "x" + std::to_string(heightPx) +
                                          " pixels exceeds the limit of " + std::to_string(kMaxImageBytes) +
                                          " bytes");
    }
    // A zero width or height gives an empty buffer.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(rowBytes * static_cast<std::uint64_t>(heightPx)));
    pixels_ = std::move(pixels);
    width_ = widthPx;
    height_ = heightPx;
    format_ = format;
    rowBytes_ = static_cast<std::size_t>(rowBytes);
    alpha_.reset();
}

void LayerImage::Clear() {
    pixels_.clear();
    // This releases the memory, not just the size; format_ and the palette are kept.
    pixels_.shrink_to_fit();
    width_ = 0;
    height_ = 0;
    rowBytes_ = 0;
    alpha_.reset();
}

AlphaChannel& LayerImage::Alpha() {
    // The plane takes the image's size at this moment; a later Allocate drops it.
    if (!alpha_) alpha_ = std::make_unique<AlphaChannel>(width_, height_, 255);
    return *alpha_;
}

void LayerImage::Fill(RgbColor color) {
    std::array<std::uint8_t, 8> pixel{};
    switch (format_) {
        case PixelFormat::pf1g:
            // Whole bytes, the padding bits at a row's end included.
            std::fill(pixels_.begin(), pixels_.end(), Luminance(color) >= 128 ? 0xFF : 0x00);
            return;
        case PixelFormat::pf8p:
            // The colour itself, as palette entry 0, rather than its nearest in the fixed palette.
            palette_[0] = color;
            std::fill(pixels_.begin(), pixels_.end(), 0);
            return;
        case PixelFormat::pfCIELab:
            // A neutral at the colour's grey level: a and b are 0.
            pixel[0] = Luminance(color);
            break;
        default: {
            // The converter turns one BGR triple into one pixel of this format in the 8-byte
            // scratch array, which is wide enough for pf48RGB's 6 bytes.
            const std::uint8_t bgr[3] = {color.blue, color.green, color.red};
            FormatInfo(format_).rowFromBgr(bgr, 1, pixel.data());
        }
    }
    // Every format reaching here has whole bytes per pixel, from 1 (pf8g) to 6 (pf48RGB).
    const std::size_t pixelBytes = static_cast<std::size_t>(BitsPerPixel(format_)) / 8;
    for (int y = 0; y < height_; ++y) {
        std::uint8_t* row = Row(y);
        for (int x = 0; x < width_; ++x) std::copy_n(pixel.begin(), pixelBytes, row + x * pixelBytes);
    }
}

}  // namespace pfg
