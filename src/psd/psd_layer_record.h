#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pfg {

struct PsdChannelEntry {
    std::int16_t id = 0;        // 0.. colour, -1 transparency, -2 user mask, -3 real user mask
    std::uint64_t length = 0;   // bytes of the channel's data, its compression code included
};

// One layer record as stored, kept until the channel data of every record is read.
struct PsdLayerRecord {
    std::int32_t top = 0, left = 0, bottom = 0, right = 0;
    std::vector<PsdChannelEntry> channels;
    std::string blendMode = "norm";  // the four-character key
    std::uint8_t opacity = 255;
    // Where the opacity byte stands, counted from the document's first byte:
    // the one byte a batch may change in place.
    std::uint64_t opacityOffset = 0;
    std::uint8_t clipping = 0;
    std::uint8_t flags = 0;
    std::int32_t maskTop = 0, maskLeft = 0, maskBottom = 0, maskRight = 0;
    std::uint8_t maskDefaultColor = 0;
    std::uint8_t maskFlags = 0;  // bit 1: the designer switched the mask off
    // Where a layer has both a user mask and a vector mask, Photoshop stores
    // the user mask as channel -3 with these "real" fields, and channel -2 is
    // its own rendering of the two together.
    bool hasRealMask = false;
    std::int32_t realMaskTop = 0, realMaskLeft = 0, realMaskBottom = 0, realMaskRight = 0;
    std::uint8_t realMaskDefaultColor = 0;
    std::uint8_t realMaskFlags = 0;
    // Mask parameters (flags bit 4): densities 255 when absent, feathers 0.
    std::uint8_t userMaskDensity = 255;
    double userMaskFeather = 0;
    std::uint8_t vectorMaskDensity = 255;
    double vectorMaskFeather = 0;
    // The "vmsk" or "vsms" block: its key and its data as stored.
    std::optional<std::string> vectorMaskKey;
    std::vector<std::uint8_t> vectorMaskBytes;
    // A fill or shape layer ("SoCo", "GdFl", "PtFl", "vscg"): the editor
    // generates its pixels, and stores them drawn.
    bool fillLayer = false;
    std::string name;            // the stored 8-bit bytes
    std::optional<std::string> unicodeName;  // UTF-8, from the "luni" block
    // From an "lsct" block: 1 or 2 opens a folder (the record is the folder
    // itself), 3 closes one (a hidden divider); 0 or absent is a plain layer.
    int sectionType = 0;
    std::optional<std::string> sectionBlendMode;  // a folder's own key, "pass" for pass-through

    // The name to show: the Unicode one when the file has it.
    std::string DisplayName() const;

    // Sizes are computed in 64 bits: the corners are any signed 32-bit values.
    // Photoshop writes inverted rectangles (bottom above top) for some fill
    // layers; they hold no pixels, like an empty one.
    std::int64_t Width() const { return Span(left, right); }
    std::int64_t Height() const { return Span(top, bottom); }
    std::int64_t MaskWidth() const { return Span(maskLeft, maskRight); }
    std::int64_t MaskHeight() const { return Span(maskTop, maskBottom); }

private:
    static std::int64_t Span(std::int32_t from, std::int32_t to) {
        const std::int64_t size = std::int64_t{to} - from;
        return size < 0 ? 0 : size;
    }
};

}  // namespace pfg
