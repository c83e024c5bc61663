/*
 * Implements the per-format row converters that the header's format table points at. Each format's
 * one-pixel load and store rule sits in a Pixel specialisation. Two templates loop over a row with
 * these rules, to or from BGR triples, and pf24RGB skips the loop with a plain copy. The explicit
 * instantiations at the end supply the functions whose addresses kPixelFormats takes, one pair per
 * format.
 */
#include "document/pixel_format.h"

#include <cstring>

#include "document/colour_math.h"

namespace pfg {
namespace {

// memcpy reads the sample in host byte order and needs no alignment of the row pointer.
std::uint16_t Load16(const std::uint8_t* p) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

void Store16(std::uint8_t* p, std::uint16_t v) { std::memcpy(p, &v, 2); }

// The colour channels of a pixel in blue, green, red bytes.
RgbColor LoadBgr(const std::uint8_t* bgr) { return RgbColor{bgr[2], bgr[1], bgr[0]}; }

void StoreBgr(std::uint8_t* bgr, RgbColor c) {
    bgr[0] = c.blue;
    bgr[1] = c.green;
    bgr[2] = c.red;
}

// One pixel of each format to and from a colour; the row functions below
// loop over them, so each format's rule is written once.
template <PixelFormat format>
struct Pixel;

template <>
struct Pixel<PixelFormat::pf1g> {
    static RgbColor Load(const std::uint8_t* row, int x, const RgbColor*) {
        // x >> 3 picks the byte and 0x80 >> (x & 7) the bit, most significant first, so x = 10
        // reads bit 0x20 of byte 1.
        const std::uint8_t v = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        return RgbColor{v, v, v};
    }
    // Bits are only ever set: RowFromBgrOf clears the row first.
    static void Store(std::uint8_t* row, int x, RgbColor c) {
        // A grey level of 128 or more sets the bit (white); darker colours leave it clear.
        if (Luminance(c) >= 128) row[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
    }
};

template <>
struct Pixel<PixelFormat::pf8p> {
    static RgbColor Load(const std::uint8_t* row, int x, const RgbColor* palette) { return palette[row[x]]; }
    // The index points into the fixed 3-3-2 palette whatever palette the image carries.
    static void Store(std::uint8_t* row, int x, RgbColor c) { row[x] = Palette332Index(c.red, c.green, c.blue); }
};

template <>
struct Pixel<PixelFormat::pf8g> {
    static RgbColor Load(const std::uint8_t* row, int x, const RgbColor*) { return RgbColor{row[x], row[x], row[x]}; }
    static void Store(std::uint8_t* row, int x, RgbColor c) { row[x] = Luminance(c); }
};

template <>
struct Pixel<PixelFormat::pf16g> {
    // 16-bit samples are shown by their high byte.
    static RgbColor Load(const std::uint8_t* row, int x, const RgbColor*) {
        const auto v = static_cast<std::uint8_t>(Load16(row + 2 * x) >> 8);
        return RgbColor{v, v, v};
    }
    static void Store(std::uint8_t* row, int x, RgbColor c) {
        // Multiplying by 257 spreads a byte over 16 bits (0xAB becomes 0xABAB), so Load's high
        // byte gives back the same grey.
        Store16(row + 2 * x, static_cast<std::uint16_t>(Luminance(c) * 257));
    }
};

template <>
struct Pixel<PixelFormat::pf24RGB> {
    static RgbColor Load(const std::uint8_t* row, int x, const RgbColor*) { return LoadBgr(row + 3 * x); }
    static void Store(std::uint8_t* row, int x, RgbColor c) { StoreBgr(row + 3 * x, c); }
};

template <>
struct Pixel<PixelFormat::pfCMYK> {
    static RgbColor Load(const std::uint8_t* row, int x, const RgbColor*) {
        const std::uint8_t* p = row + 4 * x;
        // Each stored colour byte is scaled by the stored black: C 200 with K 128 gives (200·128 +
        // 127) / 255 = 100.
        return RgbColor{ScaleByBlack(p[0], p[3]), ScaleByBlack(p[1], p[3]), ScaleByBlack(p[2], p[3])};
    }
    // No black generation: each ink is the complement of its colour, which
    // the stored form turns back into the colour itself, so the round trip is exact.
    static void Store(std::uint8_t* row, int x, RgbColor c) {
        std::uint8_t* p = row + 4 * x;
        p[0] = c.red;
        p[1] = c.green;
        p[2] = c.blue;
        // Stored black 255 makes the load's scaling the identity, since (v·255 + 127) / 255 = v.
        p[3] = 255;
    }
};

template <>
struct Pixel<PixelFormat::pf48RGB> {
    // Sample positions come from the table, so a layout change in kPixelFormats moves these reads
    // and writes with it.
    static constexpr auto kAt = FormatInfo(PixelFormat::pf48RGB).channelAt;
    static RgbColor Load(const std::uint8_t* row, int x, const RgbColor*) {
        const std::uint8_t* p = row + 6 * x;
        return RgbColor{static_cast<std::uint8_t>(Load16(p + 2 * kAt[0]) >> 8),
                        static_cast<std::uint8_t>(Load16(p + 2 * kAt[1]) >> 8),
                        static_cast<std::uint8_t>(Load16(p + 2 * kAt[2]) >> 8)};
    }
    static void Store(std::uint8_t* row, int x, RgbColor c) {
        std::uint8_t* p = row + 6 * x;
        Store16(p + 2 * kAt[0], static_cast<std::uint16_t>(c.red * 257));
        Store16(p + 2 * kAt[1], static_cast<std::uint16_t>(c.green * 257));
        Store16(p + 2 * kAt[2], static_cast<std::uint16_t>(c.blue * 257));
    }
};

template <>
struct Pixel<PixelFormat::pfCIELab> {
    static RgbColor Load(const std::uint8_t* row, int x, const RgbColor*) {
        const std::uint8_t* p = row + 3 * x;
        // The a and b bytes are read as signed before conversion.
        return LabToRgb(p[0], static_cast<std::int8_t>(p[1]), static_cast<std::int8_t>(p[2]));
    }
    static void Store(std::uint8_t* row, int x, RgbColor c) {
        std::uint8_t* p = row + 3 * x;
        std::int8_t a = 0;
        std::int8_t b = 0;
        // L is written straight into the pixel; a and b go through signed temporaries because the
        // pixel bytes are unsigned.
        RgbToLab(c, p[0], a, b);
        p[1] = static_cast<std::uint8_t>(a);
        p[2] = static_cast<std::uint8_t>(b);
    }
};

}  // namespace

template <PixelFormat format>
void RowToBgrOf(const std::uint8_t* row, int widthPx, const RgbColor* palette, std::uint8_t* bgr) {
    if constexpr (format == PixelFormat::pf24RGB) {
        // BGR is pf24RGB's own layout, so the row copies unchanged.
        std::memcpy(bgr, row, static_cast<std::size_t>(widthPx) * 3);
    } else {
        for (int x = 0; x < widthPx; ++x) StoreBgr(bgr + 3 * x, Pixel<format>::Load(row, x, palette));
    }
}

template <PixelFormat format>
void RowFromBgrOf(const std::uint8_t* bgr, int widthPx, std::uint8_t* row) {
    if constexpr (format == PixelFormat::pf24RGB) {
        std::memcpy(row, bgr, static_cast<std::size_t>(widthPx) * 3);
    } else {
        // pf1g's Store only sets bits, so the whole row, padding bits included, is zeroed first.
        if constexpr (format == PixelFormat::pf1g) std::memset(row, 0, RowBytes(format, widthPx));
        for (int x = 0; x < widthPx; ++x) Pixel<format>::Store(row, x, LoadBgr(bgr + 3 * x));
    }
}

// Both templates are instantiated for every format, because only this file defines them and the
// header's table takes their addresses.
#define PFG_ROW_FUNCTIONS(format)                                                                   \
    template void RowToBgrOf<PixelFormat::format>(const std::uint8_t*, int, const RgbColor*, std::uint8_t*); \
    template void RowFromBgrOf<PixelFormat::format>(const std::uint8_t*, int, std::uint8_t*);
PFG_ROW_FUNCTIONS(pf1g)
PFG_ROW_FUNCTIONS(pf8p)
PFG_ROW_FUNCTIONS(pf8g)
PFG_ROW_FUNCTIONS(pf16g)
PFG_ROW_FUNCTIONS(pf24RGB)
PFG_ROW_FUNCTIONS(pfCMYK)
PFG_ROW_FUNCTIONS(pf48RGB)
PFG_ROW_FUNCTIONS(pfCIELab)
#undef PFG_ROW_FUNCTIONS

}  // namespace pfg
