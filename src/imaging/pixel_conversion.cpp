#include "imaging/pixel_conversion.h"

#include <cstring>
#include <string>
#include <vector>

#include "document/colour_math.h"
#include "io/error.h"

namespace pfg {
namespace {

std::uint16_t Load16(const std::uint8_t* p) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

void Store16(std::uint8_t* p, std::uint16_t v) { std::memcpy(p, &v, 2); }

void PutBgr(std::uint8_t* out, RgbColor c) {
    out[0] = c.blue;
    out[1] = c.green;
    out[2] = c.red;
}

void CheckRowSpan(const LayerImage& image, int y, std::size_t bytes) {
    if (y < 0 || y >= image.Height() || bytes < static_cast<std::size_t>(image.Width()) * 3) {
        throw Error(ErrorKind::Internal, "row " + std::to_string(y) + " of a " + std::to_string(image.Width()) + "x" +
                                             std::to_string(image.Height()) + " image does not fit a buffer of " +
                                             std::to_string(bytes) + " bytes");
    }
}

}  // namespace

void RowToBgr(const LayerImage& image, int y, std::span<std::uint8_t> bgr) {
    CheckRowSpan(image, y, bgr.size());
    const std::uint8_t* in = image.Row(y);
    std::uint8_t* out = bgr.data();
    const int width = image.Width();
    switch (image.Format()) {
        case PixelFormat::pf24RGB: std::memcpy(out, in, static_cast<std::size_t>(width) * 3); return;
        case PixelFormat::pf1g:
            for (int x = 0; x < width; ++x) {
                const std::uint8_t v = (in[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
                out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = v;
            }
            return;
        case PixelFormat::pf8p: {
            const Palette& palette = image.GetPalette();
            for (int x = 0; x < width; ++x) PutBgr(out + 3 * x, palette[in[x]]);
            return;
        }
        case PixelFormat::pf8g:
            for (int x = 0; x < width; ++x) out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = in[x];
            return;
        case PixelFormat::pf16g:
            for (int x = 0; x < width; ++x) {
                const auto v = static_cast<std::uint8_t>(Load16(in + 2 * x) >> 8);
                out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = v;
            }
            return;
        case PixelFormat::pfCMYK:
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = in + 4 * x;
                PutBgr(out + 3 * x,
                       RgbColor{ScaleByBlack(p[0], p[3]), ScaleByBlack(p[1], p[3]), ScaleByBlack(p[2], p[3])});
            }
            return;
        case PixelFormat::pf48RGB:
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = in + 6 * x;
                PutBgr(out + 3 * x, RgbColor{static_cast<std::uint8_t>(Load16(p) >> 8),
                                             static_cast<std::uint8_t>(Load16(p + 2) >> 8),
                                             static_cast<std::uint8_t>(Load16(p + 4) >> 8)});
            }
            return;
        case PixelFormat::pfCIELab:
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = in + 3 * x;
                PutBgr(out + 3 * x, LabToRgb(p[0], static_cast<std::int8_t>(p[1]), static_cast<std::int8_t>(p[2])));
            }
            return;
    }
}

void RowFromBgr(std::span<const std::uint8_t> bgr, LayerImage& image, int y) {
    CheckRowSpan(image, y, bgr.size());
    const std::uint8_t* in = bgr.data();
    std::uint8_t* out = image.Row(y);
    const int width = image.Width();
    switch (image.Format()) {
        case PixelFormat::pf24RGB: std::memcpy(out, in, static_cast<std::size_t>(width) * 3); return;
        case PixelFormat::pf1g:
            std::memset(out, 0, image.RowBytes());
            for (int x = 0; x < width; ++x) {
                if (Luminance(in[3 * x + 2], in[3 * x + 1], in[3 * x]) >= 128) out[x >> 3] |= 0x80 >> (x & 7);
            }
            return;
        case PixelFormat::pf8p:
            for (int x = 0; x < width; ++x) out[x] = Palette332Index(in[3 * x + 2], in[3 * x + 1], in[3 * x]);
            return;
        case PixelFormat::pf8g:
            for (int x = 0; x < width; ++x) out[x] = Luminance(in[3 * x + 2], in[3 * x + 1], in[3 * x]);
            return;
        case PixelFormat::pf16g:
            for (int x = 0; x < width; ++x) {
                Store16(out + 2 * x,
                        static_cast<std::uint16_t>(Luminance(in[3 * x + 2], in[3 * x + 1], in[3 * x]) * 257));
            }
            return;
        case PixelFormat::pfCMYK:
            // No black generation: each ink is the complement of its colour, which
            // the stored form turns back into the colour itself.
            for (int x = 0; x < width; ++x) {
                std::uint8_t* p = out + 4 * x;
                p[0] = in[3 * x + 2];
                p[1] = in[3 * x + 1];
                p[2] = in[3 * x];
                p[3] = 255;
            }
            return;
        case PixelFormat::pf48RGB:
            for (int x = 0; x < width; ++x) {
                std::uint8_t* p = out + 6 * x;
                Store16(p, static_cast<std::uint16_t>(in[3 * x + 2] * 257));
                Store16(p + 2, static_cast<std::uint16_t>(in[3 * x + 1] * 257));
                Store16(p + 4, static_cast<std::uint16_t>(in[3 * x] * 257));
            }
            return;
        case PixelFormat::pfCIELab:
            for (int x = 0; x < width; ++x) {
                std::int8_t a = 0;
                std::int8_t b = 0;
                RgbToLab(RgbColor{in[3 * x + 2], in[3 * x + 1], in[3 * x]}, out[3 * x], a, b);
                out[3 * x + 1] = static_cast<std::uint8_t>(a);
                out[3 * x + 2] = static_cast<std::uint8_t>(b);
            }
            return;
    }
}

LayerImage ConvertedCopy(const LayerImage& image, PixelFormat target) {
    if (image.Format() == target) return image;
    LayerImage out(image.Width(), image.Height(), target);
    if (target == PixelFormat::pf8p) {
        for (int i = 0; i < 256; ++i) out.GetPalette()[static_cast<std::size_t>(i)] = Palette332Entry(i);
    }
    std::vector<std::uint8_t> bgr(static_cast<std::size_t>(image.Width()) * 3);
    for (int y = 0; y < image.Height(); ++y) {
        RowToBgr(image, y, bgr);
        RowFromBgr(bgr, out, y);
    }
    if (const AlphaChannel* alpha = image.AlphaOrNull()) out.SetAlpha(std::make_unique<AlphaChannel>(*alpha));
    return out;
}

void ConvertPixelFormat(LayerImage& image, PixelFormat target) {
    if (image.Format() == target) return;
    LayerImage out = ConvertedCopy(image, target);
    image = std::move(out);
}

}  // namespace pfg
