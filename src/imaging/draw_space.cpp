#include "imaging/draw_space.h"

#include <cstring>

#include "document/colour_math.h"
#include "imaging/pixel_conversion.h"

namespace pfg {
namespace {

// The stored CMYK of an RGB colour without black generation: each stored
// byte is the colour's own channel, so the round trip is exact.
void BgrToCmyk(const std::uint8_t* bgr, std::uint8_t* cmyk) {
    cmyk[0] = bgr[2];
    cmyk[1] = bgr[1];
    cmyk[2] = bgr[0];
    cmyk[3] = 255;
}

void BgrToLab(const std::uint8_t* bgr, std::uint8_t* lab) {
    std::int8_t a = 0;
    std::int8_t b = 0;
    RgbToLab(RgbColor{bgr[2], bgr[1], bgr[0]}, lab[0], a, b);
    lab[1] = static_cast<std::uint8_t>(a + 128);
    lab[2] = static_cast<std::uint8_t>(b + 128);
}

void BgrToSpace(const std::uint8_t* bgr, int count, DrawSpace space, std::uint8_t* out) {
    for (int i = 0; i < count; ++i) {
        if (space == DrawSpace::Cmyk) {
            BgrToCmyk(bgr + 3 * i, out + 4 * i);
        } else {
            BgrToLab(bgr + 3 * i, out + 3 * i);
        }
    }
}

}  // namespace

DrawSpace DocumentDrawSpace(const LayeredDocument& document) {
    bool lab = false;
    for (int i = 0; i < document.LayersCount(); ++i) {
        const Layer& layer = document.Layers(i);
        if (layer.IsMask || layer.Image.IsEmpty()) continue;
        if (layer.Image.Format() == PixelFormat::pfCMYK) return DrawSpace::Cmyk;
        lab = lab || layer.Image.Format() == PixelFormat::pfCIELab;
    }
    return lab ? DrawSpace::Lab : DrawSpace::Rgb;
}

std::vector<std::uint8_t> ColourInSpace(RgbColor colour, DrawSpace space) {
    const std::uint8_t bgr[3] = {colour.blue, colour.green, colour.red};
    std::vector<std::uint8_t> out(static_cast<std::size_t>(SpaceChannels(space)));
    if (space == DrawSpace::Rgb) {
        std::memcpy(out.data(), bgr, 3);
    } else {
        BgrToSpace(bgr, 1, space, out.data());
    }
    return out;
}

const std::uint8_t* RowInSpace(const LayerImage& image, int y, int x0, int count, DrawSpace space,
                               SpaceScratch& scratch) {
    const PixelFormat format = image.Format();
    if ((space == DrawSpace::Rgb && format == PixelFormat::pf24RGB) ||
        (space == DrawSpace::Cmyk && format == PixelFormat::pfCMYK)) {
        return image.Row(y) + static_cast<std::size_t>(x0) * SpaceChannels(space);
    }
    const auto n = static_cast<std::size_t>(count);
    if (space == DrawSpace::Lab && format == PixelFormat::pfCIELab) {
        scratch.row.resize(3 * n);
        const std::uint8_t* in = image.Row(y) + 3 * static_cast<std::size_t>(x0);
        for (std::size_t i = 0; i < 3 * n; ++i) scratch.row[i] = (i % 3 == 0) ? in[i] : in[i] ^ 0x80;
        return scratch.row.data();
    }
    scratch.bgr.resize(static_cast<std::size_t>(image.Width()) * 3);
    RowToBgr(image, y, scratch.bgr);
    const std::uint8_t* bgr = scratch.bgr.data() + 3 * static_cast<std::size_t>(x0);
    if (space == DrawSpace::Rgb) return bgr;
    scratch.row.resize(n * static_cast<std::size_t>(SpaceChannels(space)));
    BgrToSpace(bgr, count, space, scratch.row.data());
    return scratch.row.data();
}

void SpaceRowToBgr(const std::uint8_t* row, int count, DrawSpace space, std::uint8_t* bgr) {
    switch (space) {
        case DrawSpace::Rgb: std::memcpy(bgr, row, static_cast<std::size_t>(count) * 3); return;
        case DrawSpace::Cmyk:
            for (int i = 0; i < count; ++i) {
                const std::uint8_t* p = row + 4 * i;
                bgr[3 * i] = ScaleByBlack(p[2], p[3]);
                bgr[3 * i + 1] = ScaleByBlack(p[1], p[3]);
                bgr[3 * i + 2] = ScaleByBlack(p[0], p[3]);
            }
            return;
        case DrawSpace::Lab:
            for (int i = 0; i < count; ++i) {
                const std::uint8_t* p = row + 3 * i;
                const RgbColor c = LabToRgb(p[0], static_cast<std::int8_t>(p[1] - 128), static_cast<std::int8_t>(p[2] - 128));
                bgr[3 * i] = c.blue;
                bgr[3 * i + 1] = c.green;
                bgr[3 * i + 2] = c.red;
            }
            return;
    }
}

}  // namespace pfg
