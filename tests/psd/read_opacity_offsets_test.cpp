// The loader remembers, for every layer it makes from a record, where that
// record's opacity byte stands, so that a batch can change that byte alone.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "document/layered_document.h"
#include "io/error.h"
#include "io/file_bytes.h"
#include "io/input_stream.h"
#include "psd/psd_loader.h"
#include "support/designer_templates.h"
#include "support/psd_corpus.h"
#include "support/psd_test_builder.h"

namespace pfg {
namespace {

using test::Bytes;
using test::operator+;

// Turns the 0–255 opacity fraction back into a byte by rounding, not truncating: a record byte of
// 123 loads as 123/255 ≈ 0.48235, and 0.48235 × 255 may fall just under 123.
std::uint8_t LoadedByte(const Layer& layer) { return static_cast<std::uint8_t>(std::lround(layer.Opacity * 255.0)); }

// Loads the document from `prefix` bytes into a stream, as a PSD stored after
// other data would be.
LayeredDocument LoadAfter(const Bytes& psd, std::size_t prefix, Bytes& stream) {
    // The filler bytes come first and are compared along with the PSD, so every offset the loader
    // records must count from the start of the stream. With a prefix of 7, an offset counted from
    // the PSD signature would land 7 bytes too early.
    stream = Bytes(prefix, 0xEE) + psd;
    LayeredDocument document;
    test::UseLayerLoad(document);
    MemoryInputStream in(stream, "template.psd");
    // The loader starts at the PSD signature, not at position 0, as it would for a PSD stored
    // inside a larger file.
    in.Seek(prefix);
    EXPECT_TRUE(LoadFromStreamPSD(document, in));
    return document;
}

// Running each template with prefix 0 and with prefix 7 separates offsets taken from the stream
// start from offsets taken from the document start: only the first kind passes both runs.
TEST(PsdLoadOffsets, EveryRecordLayerPointsAtItsOwnOpacityByte) {
    for (const auto& t : test::DesignerTemplates()) {
        for (std::size_t prefix : {std::size_t{0}, std::size_t{7}}) {
            SCOPED_TRACE(t.name + " after " + std::to_string(prefix) + " bytes");
            Bytes stream;
            const LayeredDocument document = LoadAfter(t.bytes, prefix, stream);
            // Collects every offset so that two layers sharing one byte are caught by insert()
            // reporting a duplicate.
            std::set<std::uint64_t> offsets;
            int masks = 0;
            for (int i = 0; i < document.LayersCount(); ++i) {
                const Layer& layer = document.Layers(i);
                SCOPED_TRACE("layer " + std::to_string(i) + " '" + layer.Name + "'");
                if (layer.IsMask) {
                    EXPECT_FALSE(layer.OpacityByteOffset) << "a mask shares its owner's record";
                    ++masks;
                    continue;
                }
                ASSERT_TRUE(layer.OpacityByteOffset);
                // Checked first so that the index below never reads past the end of the stream.
                ASSERT_LT(*layer.OpacityByteOffset, stream.size());
                EXPECT_EQ(stream[*layer.OpacityByteOffset], LoadedByte(layer));
                EXPECT_TRUE(offsets.insert(*layer.OpacityByteOffset).second) << "two layers on one byte";
            }
            // Each frame of a template must yield exactly one mask layer, and a mask layer never
            // carries an offset.
            EXPECT_EQ(static_cast<std::size_t>(masks), t.frames.size());
        }
    }
}

// Here the document is loaded from the file itself, so each offset is a position in the file's
// bytes as read from disk.
TEST(PsdLoadOffsets, CorpusLayersPointAtTheirOwnOpacityByte) {
    if (!test::PsdCorpusPresent()) GTEST_SKIP() << "PSD corpus not found at " << test::PsdCorpusFolder();
    int checked = 0;
    for (const auto& file : test::PsdCorpusDocuments(test::PsdCorpusFolder())) {
        SCOPED_TRACE(file.filename().string());
        LayeredDocument document;
        test::UseLayerLoad(document);
        try {
            // Files that fail to load, by returning false or by throwing, add nothing to the
            // count.
            if (!LoadFromFilePSD(document, file)) continue;
        } catch (const Error&) {
            continue;  // what the loader refuses is the conformance test's business
        }
        // Reads at most 1 << 30 bytes, which must cover every offset compared below.
        const Bytes bytes = ReadFileBytes(file, std::uint64_t{1} << 30);
        for (int i = 0; i < document.LayersCount(); ++i) {
            const Layer& layer = document.Layers(i);
            // Layers without an offset (masks, a made-up background) are skipped, but any layer
            // that has one must be a content layer.
            if (!layer.OpacityByteOffset) continue;
            EXPECT_FALSE(layer.IsMask);
            ASSERT_LT(*layer.OpacityByteOffset, bytes.size());
            EXPECT_EQ(bytes[*layer.OpacityByteOffset], LoadedByte(layer)) << "layer " << i << " '" << layer.Name << "'";
            ++checked;
        }
    }
    // Requires more than 100 checked layers, so a corpus in which almost nothing loads cannot pass
    // without checking anything.
    EXPECT_GT(checked, 100);
}

TEST(PsdLoadOffsets, LayersNotFromARecordHaveNone) {
    // The bottom layer off the origin: the loader makes up a background below it.
    test::TestLayer layer;
    layer.top = 1;
    layer.left = 2;
    layer.bottom = 3;
    layer.right = 4;
    layer.opacity = 123;
    // Three colour planes, ids 0 to 2, each 2 × 2 holding 9: a plain RGB layer record.
    for (std::int16_t id : {0, 1, 2}) layer.channels.push_back({id, test::RawPlane(test::Rows(2, 2, 9))});
    test::TestPsd psd;
    psd.rows = 4;
    psd.columns = 5;
    psd.layers = {layer};
    psd.merged = test::RawComposite(std::vector<std::vector<Bytes>>(3, test::Rows(5, 4, 0)));
    const Bytes bytes = test::BuildPsd(psd);
    LayeredDocument document;
    test::UseLayerLoad(document);
    ASSERT_TRUE(test::LoadPsdBytes(document, bytes));
    // Index 0 is the background the loader adds and index 1 is the layer from the record, so only
    // index 1 has an offset.
    ASSERT_EQ(document.LayersCount(), 2);
    EXPECT_FALSE(document.Layers(0).OpacityByteOffset);
    ASSERT_TRUE(document.Layers(1).OpacityByteOffset);
    EXPECT_EQ(bytes[*document.Layers(1).OpacityByteOffset], 123);

    // A document made in memory, and one loaded again from a flat file.
    EXPECT_FALSE(LayeredDocument().Layers(0).OpacityByteOffset);
    psd.layers.clear();
    // Reloads into the same document with no layer records, so the single layer comes from the
    // composite. An offset left over from the previous load must not survive.
    ASSERT_TRUE(test::LoadPsdBytes(document, test::BuildPsd(psd)));
    ASSERT_EQ(document.LayersCount(), 1);
    EXPECT_FALSE(document.Layers(0).OpacityByteOffset);
}

}  // namespace
}  // namespace pfg
