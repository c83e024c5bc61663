#pragma once

#include <cstdint>
#include <vector>

namespace pfg {

// The transparency plane of a layer image: one byte per pixel, 0 transparent,
// 255 opaque. The flag remembers that the plane is known to be all 255, so that
// writers and drawing can skip it; whoever writes real transparency clears it.
class AlphaChannel {
public:
    AlphaChannel() = default;
    AlphaChannel(int widthPx, int heightPx, std::uint8_t fill);

    int Width() const { return width_; }
    int Height() const { return height_; }
    std::uint8_t* Row(int y) { return data_.data() + static_cast<std::size_t>(y) * width_; }
    const std::uint8_t* Row(int y) const { return data_.data() + static_cast<std::size_t>(y) * width_; }
    std::vector<std::uint8_t>& Data() { return data_; }
    const std::vector<std::uint8_t>& Data() const { return data_; }

    bool Full() const { return full_; }
    void SetFull(bool full) { full_ = full; }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> data_;
    bool full_ = false;
};

}  // namespace pfg
