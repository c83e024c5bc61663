#include "psd/psd_conform_layers.h"

#include "imaging/pixel_conversion.h"
#include "psd/psd_indexed_palette.h"

namespace pfg {

PixelFormat PsdLayerFormat(std::uint16_t colorMode, int depth) {
    switch (colorMode) {
        case 0: return PixelFormat::pf1g;
        case 1: return depth == 16 ? PixelFormat::pf16g : PixelFormat::pf8g;
        case 2: return PixelFormat::pf8p;
        case 4: return PixelFormat::pfCMYK;
        case 9: return PixelFormat::pfCIELab;
        default: return depth == 16 ? PixelFormat::pf48RGB : PixelFormat::pf24RGB;
    }
}

void PsdConformLayers(PsdLayerList& layers, std::uint16_t colorMode, int depth, const Palette* palette) {
    const PixelFormat target = PsdLayerFormat(colorMode, depth);
    for (Layer* layer : layers) {
        LayerImage& image = layer->Image;
        // A mask is stored as 8-bit grey rows of its width; any other format
        // would make the rows disagree with the record.
        const PixelFormat want = layer->IsMask ? PixelFormat::pf8g : target;
        if (want == PixelFormat::pf8p && palette) {
            ConformToPalette(image, *palette);
        } else if (image.Format() != want) {
            ConvertPixelFormat(image, want);
        }
        if (colorMode != 0) image.Alpha();
    }
}

}  // namespace pfg
