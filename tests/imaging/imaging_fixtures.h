#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>

#include "document/layer_image.h"
#include "document/layered_document.h"

namespace pfg::test {

using Bytes = std::vector<std::uint8_t>;

// A pf24RGB image of one colour.
LayerImage SolidImage(int width, int height, RgbColor color);
RgbColor PixelAt(const LayerImage& image, int x, int y);  // pf24RGB only

// The drawing tests' colours: the view's background, layer 0 and a photo,
// far enough apart that every rule shows in each channel.
constexpr RgbColor kBackground{222, 227, 243};
constexpr RgbColor kBase{10, 20, 30};
constexpr RgbColor kPhoto{200, 150, 100};

// A layer of one colour put on top of the document; returns it.
Layer& AddLayer(LayeredDocument& doc, int x, int y, int w, int h, RgbColor color);
// A hidden pf8g mask layer put on top (so it shapes the layer below), every value `grey`.
Layer& AddMask(LayeredDocument& doc, int x, int y, int w, int h, std::uint8_t grey);

// An APPn or other marker segment of a JPEG file, in file order, up to SOS.
struct Segment {
    int marker = 0;  // 0xE0 for APP0 ...
    Bytes payload;
};
std::vector<Segment> ReadSegments(const Bytes& jpeg);

// Drives libjpeg directly, independent of the code under test, to make
// fixtures: samples are interleaved in the given colour space.
struct RawJpeg {
    int width = 0;
    int height = 0;
    int components = 3;
    J_COLOR_SPACE inSpace = JCS_RGB;
    J_COLOR_SPACE jpegSpace = JCS_YCbCr;
    Bytes samples;
    int quality = 100;
    bool progressive = false;
    bool adobeMarker = true;  // libjpeg's default for CMYK and YCCK
};
Bytes EncodeRawJpeg(const RawJpeg& spec);

// The preview settings, driven straight through libjpeg as the reference:
// libjpeg converts and smooths the rows itself.
Bytes ReferencePreviewJpeg(const LayerImage& rgb, int smoothing = 3);

// Writes a PNG straight through libpng: rows already packed for the bit depth and colour type.
struct RawPng {
    int width = 0;
    int height = 0;
    int bitDepth = 8;
    int colourType = 2;  // PNG_COLOR_TYPE_RGB
    Bytes rows;          // height * rowBytes, big-endian 16-bit samples
    std::vector<RgbColor> palette;
    Bytes transparency;  // tRNS entries for palette images
};
Bytes EncodeRawPng(const RawPng& spec);

Bytes ReadAll(const std::string& path);
void WriteAll(const std::string& path, const Bytes& bytes);

}  // namespace pfg::test
