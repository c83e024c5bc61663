#include "document/layer_image.h"

#include <algorithm>
#include <string>

#include "io/error.h"

namespace pfg {

LayerImage::LayerImage(int widthPx, int heightPx, PixelFormat format) { Allocate(widthPx, heightPx, format); }

LayerImage::LayerImage(const LayerImage& other)
    : width_(other.width_),
      height_(other.height_),
      format_(other.format_),
      rowBytes_(other.rowBytes_),
      pixels_(other.pixels_),
      palette_(other.palette_),
      alpha_(other.alpha_ ? std::make_unique<AlphaChannel>(*other.alpha_) : nullptr) {}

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
    if (heightPx != 0 && (rowBytes + alphaRow) > kMaxImageBytes / static_cast<std::uint64_t>(heightPx)) {
        throw Error(ErrorKind::Limit, "image of " + std::to_string(widthPx) + "x" + std::to_string(heightPx) +
                                          " pixels exceeds the limit of " + std::to_string(kMaxImageBytes) +
                                          " bytes");
    }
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
    pixels_.shrink_to_fit();
    width_ = 0;
    height_ = 0;
    rowBytes_ = 0;
    alpha_.reset();
}

AlphaChannel& LayerImage::Alpha() {
    if (!alpha_) alpha_ = std::make_unique<AlphaChannel>(width_, height_, 255);
    return *alpha_;
}

namespace {

std::uint8_t Luminance(RgbColor c) {
    return static_cast<std::uint8_t>((c.red * 299 + c.green * 587 + c.blue * 114 + 500) / 1000);
}

}  // namespace

void LayerImage::Fill(RgbColor color) {
    const std::uint8_t grey = Luminance(color);
    std::vector<std::uint8_t> pixel;
    switch (format_) {
        case PixelFormat::pf1g: {
            std::fill(pixels_.begin(), pixels_.end(), grey >= 128 ? 0xFF : 0x00);
            return;
        }
        case PixelFormat::pf8p:
            palette_[0] = color;
            pixel = {0};
            break;
        case PixelFormat::pf8g: pixel = {grey}; break;
        case PixelFormat::pf16g: {
            const std::uint16_t v = static_cast<std::uint16_t>(grey * 257);
            pixel.resize(2);
            std::copy_n(reinterpret_cast<const std::uint8_t*>(&v), 2, pixel.begin());
            break;
        }
        case PixelFormat::pf24RGB: pixel = {color.blue, color.green, color.red}; break;
        case PixelFormat::pfCMYK:
            // Stored as the file does: 255 means no ink, so the naive ink 255 - r is stored as r.
            pixel = {color.red, color.green, color.blue, 255};
            break;
        case PixelFormat::pf48RGB: {
            const std::uint16_t v[3] = {static_cast<std::uint16_t>(color.red * 257),
                                        static_cast<std::uint16_t>(color.green * 257),
                                        static_cast<std::uint16_t>(color.blue * 257)};
            pixel.resize(6);
            std::copy_n(reinterpret_cast<const std::uint8_t*>(v), 6, pixel.begin());
            break;
        }
        case PixelFormat::pfCIELab:
            pixel = {grey, 0, 0};  // neutral: a and b are 0
            break;
    }
    for (int y = 0; y < height_; ++y) {
        std::uint8_t* row = Row(y);
        for (int x = 0; x < width_; ++x) std::copy(pixel.begin(), pixel.end(), row + x * pixel.size());
    }
}

}  // namespace pfg
