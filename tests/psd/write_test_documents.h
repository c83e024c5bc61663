#pragma once

#include <vector>

#include "document/layered_document.h"
#include "io/output_stream.h"
#include "psd/psd_write_document.h"
#include "psd/write_test_reader.h"

// Small documents built in memory for the writer tests.
namespace pfg::test {

// Appends a layer at (x, y) of w × h pixels; pixels are filled by pattern.
Layer& AddLayer(LayeredDocument& doc, int x, int y, int w, int h, PixelFormat format = PixelFormat::pf24RGB);
// Layer 0 of the document, resized and placed at (0, 0).
Layer& SetBase(LayeredDocument& doc, int w, int h, PixelFormat format = PixelFormat::pf24RGB);
// Fills an image with a position-dependent pattern so rows and channels differ.
void FillPattern(LayerImage& image, int seed);

struct WriteResult {
    Bytes bytes;
    WrittenPsd psd;
    std::vector<int> progress;
};

// Writes the document's layers with the given merged image (a copy of layer 0's
// image when none is given) straight through PsdWriteDocument and parses the result.
WriteResult WriteAndParse(LayeredDocument& doc, bool large = false, const LayerImage* merged = nullptr);

}  // namespace pfg::test
