#pragma once

#include <cstdint>

namespace pfg {

// The resolution exactly as a PSD stores it: 16.16 fixed-point pixels per inch
// and the units the designer chose to see them in (1 pixels per inch, 2 per
// centimetre; 1 inches, 2 cm, 3 points, 4 picas, 5 columns). Whole dots per
// inch lose both (299.9994 would become 299, 72.5 would become 72).
struct ResolutionInfo {
    std::int32_t hResFixed = 72 << 16;
    std::uint16_t hResUnit = 1;
    std::uint16_t widthUnit = 1;
    std::int32_t vResFixed = 72 << 16;
    std::uint16_t vResUnit = 1;
    std::uint16_t heightUnit = 1;
    // The whole numbers a load put into DpiX and DpiY for these values. A
    // caller that sets other ones has chosen a new resolution, which then
    // replaces these fields on saving.
    int dpiX = 72;
    int dpiY = 72;

    double HorizontalDpi() const { return hResFixed / 65536.0; }
    double VerticalDpi() const { return vResFixed / 65536.0; }
};

}  // namespace pfg
