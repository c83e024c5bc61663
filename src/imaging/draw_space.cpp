/*
 * Chooses the channel space a document is blended in, and moves rows and single colours into and
 * out of it. Layer rows come in through RowInSpace. It returns a pointer into the image when the
 * format already matches; otherwise it converts into the reused SpaceScratch buffers.
 * SpaceRowToBgr turns the blended result back into blue, green, red. Lab rows differ from pfCIELab
 * bytes only by a flipped top bit in a and b.
 */
#include "imaging/draw_space.h"

#include <cstring>

#include "document/colour_math.h"
#include "imaging/pixel_conversion.h"

namespace pfg {
namespace {

// Only Cmyk and Lab reach this function, and any space other than Cmyk takes the Lab path.
void BgrToSpace(const std::uint8_t* bgr, int count, DrawSpace space, std::uint8_t* out) {
    if (space == DrawSpace::Cmyk) {
        FormatInfo(PixelFormat::pfCMYK).rowFromBgr(bgr, count, out);
        return;
    }
    // The space keeps a and b offset by 128 where pfCIELab keeps them signed.
    FormatInfo(PixelFormat::pfCIELab).rowFromBgr(bgr, count, out);
    for (int i = 0; i < count; ++i) {
        // XOR with 0x80 maps a signed byte to an offset of 128: -128 becomes 0, 0 becomes 128 and
        // 127 becomes 255.
        out[3 * i + 1] ^= 0x80;
        out[3 * i + 2] ^= 0x80;
    }
}

}  // namespace

DrawSpace DocumentDrawSpace(const LayeredDocument& document) {
    bool lab = false;
    // CMYK decides at once, while Lab needs just one Lab layer among the rest. Mask layers and
    // empty images do not count.
    for (int i = 0; i < document.LayersCount(); ++i) {
        const Layer& layer = document.Layers(i);
        if (layer.IsMask || layer.Image.IsEmpty()) continue;
        if (layer.Image.Format() == PixelFormat::pfCMYK) return DrawSpace::Cmyk;
        lab = lab || layer.Image.Format() == PixelFormat::pfCIELab;
    }
    return lab ? DrawSpace::Lab : DrawSpace::Rgb;
}

std::vector<std::uint8_t> ColourInSpace(RgbColor colour, DrawSpace space) {
    // The colour is built in blue, green, red order, which is the Rgb space's own layout and the
    // input BgrToSpace expects.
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
        // No copy is made: the pointer aims into the image's own row and is valid only while that
        // row is.
        return image.Row(y) + static_cast<std::size_t>(x0) * SpaceChannels(space);
    }
    const auto n = static_cast<std::size_t>(count);
    if (space == DrawSpace::Lab && format == PixelFormat::pfCIELab) {
        scratch.row.resize(3 * n);
        const std::uint8_t* in = image.Row(y) + 3 * static_cast<std::size_t>(x0);
        // Only bytes 1 and 2 of each pixel, a and b, are flipped; L is copied unchanged.
        for (std::size_t i = 0; i < 3 * n; ++i) scratch.row[i] = (i % 3 == 0) ? in[i] : in[i] ^ 0x80;
        return scratch.row.data();
    }
    // The buffer is sized for the image's full width. Row y is converted whole, and the window
    // starting at x0 is taken from it.
    scratch.bgr.resize(static_cast<std::size_t>(image.Width()) * 3);
    RowToBgr(image, y, scratch.bgr);
    const std::uint8_t* bgr = scratch.bgr.data() + 3 * static_cast<std::size_t>(x0);
    // Rgb needs no further step because BGR is already its layout. The bgr and row buffers are
    // kept separate so the source stays intact while row is filled.
    if (space == DrawSpace::Rgb) return bgr;
    scratch.row.resize(n * static_cast<std::size_t>(SpaceChannels(space)));
    BgrToSpace(bgr, count, space, scratch.row.data());
    return scratch.row.data();
}

void SpaceRowToBgr(const std::uint8_t* row, int count, DrawSpace space, std::uint8_t* bgr) {
    switch (space) {
        case DrawSpace::Rgb: std::memcpy(bgr, row, static_cast<std::size_t>(count) * 3); return;
        case DrawSpace::Cmyk: FormatInfo(PixelFormat::pfCMYK).rowToBgr(row, count, nullptr, bgr); return;
        case DrawSpace::Lab:
            for (int i = 0; i < count; ++i) {
                const std::uint8_t* p = row + 3 * i;
                // a and b become signed again by subtracting 128, the reverse of the XOR applied
                // on the way in.
                const RgbColor c = LabToRgb(p[0], static_cast<std::int8_t>(p[1] - 128), static_cast<std::int8_t>(p[2] - 128));
                bgr[3 * i] = c.blue;
                bgr[3 * i + 1] = c.green;
                bgr[3 * i + 2] = c.red;
            }
            return;
    }
}

}  // namespace pfg
