/*
 * Builds test documents and runs one save plus one parse per call. SetBase reshapes layer 0, and
 * AddLayer appends pattern-filled layers. WriteAndParse sets the large-format flag on the
 * document, passes every layer in order to PsdWriteDocument together with a merged image copied
 * beforehand, records each progress value, and parses the bytes with the separate reader.
 */
#include "psd/write_test_documents.h"

#include <gtest/gtest.h>

namespace pfg::test {

void FillPattern(LayerImage& image, int seed) {
    auto& px = image.Pixels();
    // The seed makes each layer differ. The (i/7)%3 term breaks the fixed step of 13 so that rows
    // and channels differ.
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>(i * 13 + seed * 31 + (i / 7) % 3);
}

Layer& AddLayer(LayeredDocument& doc, int x, int y, int w, int h, PixelFormat format) {
    auto layer = std::make_unique<Layer>();
    layer->PosX = x;
    layer->PosY = y;
    layer->Image.Allocate(w, h, format);
    FillPattern(layer->Image, doc.LayersCount());
    // The layer is held on the heap, so this reference stays valid after the pointer moves into
    // the document.
    Layer& ref = *layer;
    doc.LayersInsert(doc.LayersCount(), std::move(layer));
    return ref;
}

Layer& SetBase(LayeredDocument& doc, int w, int h, PixelFormat format) {
    Layer& base = doc.Layers(0);
    base.PosX = 0;
    base.PosY = 0;
    base.Image.Allocate(w, h, format);
    FillPattern(base.Image, 0);
    return base;
}

WriteResult WriteAndParse(LayeredDocument& doc, bool large, const LayerImage* merged) {
    WriteResult result;
    // This changes the document's own parameters, so the flag persists into later calls on the
    // same document.
    doc.Params().PSD_LargeDocumentFormat = large;
    // Copied before the write, which can change layer images (for example by adding alpha). The
    // merged image is therefore the one the test built.
    LayerImage mergedCopy = merged ? *merged : doc.Layers(0).Image;
    PsdLayerList layers;
    for (int i = 0; i < doc.LayersCount(); ++i) layers.push_back(&doc.Layers(i));
    MemoryOutputStream stream;
    const PsdProgress progress = [&](int p) { result.progress.push_back(p); };
    PsdWriteDocument(stream, doc.Params(), progress, layers, mergedCopy);
    result.bytes = stream.Data();
    try {
        result.psd = ParseWrittenPsd(result.bytes);
    } catch (const std::exception& e) {
        // The failure is recorded rather than thrown. The returned psd keeps its defaults, so the
        // test's later checks also fail.
        ADD_FAILURE() << "written file does not parse: " << e.what();
    }
    return result;
}

}  // namespace pfg::test
