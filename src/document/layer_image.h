#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "document/alpha_channel.h"
#include "document/pixel_format.h"
#include "document/rgb_color.h"

namespace pfg {

using Palette = std::array<RgbColor, 256>;

// The pixels of one layer: packed rows (row 0 at the top), the palette of pf8p
// images and an optional transparency plane. Copies are deep.
class LayerImage {
public:
    LayerImage() = default;
    LayerImage(int widthPx, int heightPx, PixelFormat format);
    LayerImage(const LayerImage& other);
    LayerImage& operator=(const LayerImage& other);
    LayerImage(LayerImage&&) noexcept = default;
    LayerImage& operator=(LayerImage&&) noexcept = default;

    // Gives the image new dimensions; pixels are zeroed and the alpha plane dropped.
    // Sizes are checked in 64 bits; an image beyond kMaxImageBytes raises ErrorKind::Limit.
    void Allocate(int widthPx, int heightPx, PixelFormat format);
    void Clear();

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool IsEmpty() const { return width_ == 0 || height_ == 0; }
    PixelFormat Format() const { return format_; }
    std::size_t RowBytes() const { return rowBytes_; }

    std::uint8_t* Row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * rowBytes_; }
    const std::uint8_t* Row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * rowBytes_; }
    std::vector<std::uint8_t>& Pixels() { return pixels_; }
    const std::vector<std::uint8_t>& Pixels() const { return pixels_; }

    Palette& GetPalette() { return palette_; }
    const Palette& GetPalette() const { return palette_; }

    bool HasAlpha() const { return alpha_ != nullptr; }
    // Asking for the plane of an image that has none creates one filled with 255.
    AlphaChannel& Alpha();
    const AlphaChannel* AlphaOrNull() const { return alpha_.get(); }
    AlphaChannel* AlphaOrNull() { return alpha_.get(); }
    void RemoveAlpha() { alpha_.reset(); }
    void SetAlpha(std::unique_ptr<AlphaChannel> alpha) { alpha_ = std::move(alpha); }

    // Fills every pixel with the colour in this image's own format; the alpha plane stays.
    void Fill(RgbColor color);

    // 16 GiB: far above any real template, low enough that a size from a
    // damaged file cannot ask the allocator for the impossible.
    static constexpr std::uint64_t kMaxImageBytes = 16ull << 30;

private:
    int width_ = 0;
    int height_ = 0;
    PixelFormat format_ = PixelFormat::pf24RGB;
    std::size_t rowBytes_ = 0;
    std::vector<std::uint8_t> pixels_;
    Palette palette_{};
    std::unique_ptr<AlphaChannel> alpha_;
};

}  // namespace pfg
