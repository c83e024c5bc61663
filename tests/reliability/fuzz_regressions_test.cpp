// Inputs that once misbehaved, kept as files under tests/fixtures/fuzz-regressions
// (the fuzz_replay_* tests also run them under the sanitizers); here what
// each must give is stated.
#include <gtest/gtest.h>

#include "io/error.h"
#include "io/input_stream.h"
#include "psd/psd_loader.h"
#include "psd/psd_saver.h"
#include "reliability_documents.h"
#include "support/psd_test_builder.h"
#include "support/temp_dir.h"

namespace pfg {
namespace {

namespace fs = std::filesystem;

const fs::path kRegressions = fs::path(PLATEFORGE_SOURCE_DIR) / "tests" / "fixtures" / "fuzz-regressions";

// One layer whose left edge is INT32_MIN, loaded without layers: the single
// layer's transparency cuts the composite. The offset used to be taken in
// int and overflowed (UBSan stops the sanitizer build there); the layer lies
// outside the canvas, so nothing of the composite stays visible.
TEST(FuzzRegressions, SingleLayerAtInt32MinCutsTheComposite) {
    for (const char* name : {"layer-left-at-int32-min.psd", "layer-corner-near-int32-max.psd"}) {
        SCOPED_TRACE(name);
        const test::Bytes bytes = test::ReadBytes(kRegressions / "psd_load" / name);
        ASSERT_FALSE(bytes.empty());
        LayeredDocument document;
        document.Params().PSD_LoadLayers = false;
        MemoryInputStream stream(bytes, name);
        ASSERT_TRUE(LoadFromStreamPSD(document, stream));
        const LayerImage& merged = document.Layers(0).Image;
        ASSERT_EQ(merged.Width(), 4);
        ASSERT_TRUE(merged.HasAlpha());
        for (int y = 0; y < merged.Height(); ++y) {
            for (int x = 0; x < merged.Width(); ++x) EXPECT_EQ(merged.AlphaOrNull()->Row(y)[x], 0) << x << "," << y;
        }
    }
}

// A PSB whose one layer is 32 263 pixels tall (taller than its canvas) was
// loaded and saved as ".psd", which the reader then refused: written over a
// template that would have lost it. The save now refuses before writing and
// the old file stays; as ".psb" it saves and loads back.
TEST(FuzzRegressions, SaveBeyondPsdCeilingIsRefusedAndKeepsTheTemplate) {
    // The fuzzer's file blanked its tall layer with an unknown compression
    // code, which is now refused; a real PSB layer of the same height stands in.
    {
        const test::Bytes found = test::ReadBytes(kRegressions / "psd_roundtrip" / "psb-layer-taller-than-psd-limit.psb");
        LayeredDocument refused;
        refused.Params().PSD_LoadLayers = true;
        MemoryInputStream stream(found, "found.psb");
        EXPECT_THROW(LoadFromStreamPSD(refused, stream), Error);
    }
    test::TestPsd tall;
    tall.version = 2;
    tall.columns = 1;
    tall.rows = 10;
    const std::vector<test::Bytes> column(10, test::Bytes{7});
    tall.merged = test::RawComposite({column, column, column});
    tall.layers.push_back(test::RgbLayer(0, 0, 32263, 1, 9, "tall", 255));
    const test::Bytes bytes = test::BuildPsd(tall);
    LayeredDocument document;
    document.Params().PSD_LoadLayers = true;
    MemoryInputStream stream(bytes, "tall.psb");
    ASSERT_TRUE(LoadFromStreamPSD(document, stream));
    ASSERT_EQ(document.Layers(0).Height(), 32263);

    test::TempDir dir;
    const fs::path psd = dir / "page.psd";
    const test::Bytes before = {'o', 'l', 'd'};
    test::WriteBytes(psd, before);
    try {
        SaveToFilePSD(document, psd);
        ADD_FAILURE() << "saved a PSD the reader refuses";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Limit);
        const std::string message = e.what();
        for (const std::string& part : {psd.string(), std::string("height 32263"), std::string("30000")}) {
            EXPECT_NE(message.find(part), std::string::npos) << message;
        }
    }
    EXPECT_EQ(test::ReadBytes(psd), before);
    EXPECT_TRUE(test::TemporaryFiles(dir.Path()).empty());

    const fs::path psb = dir / "page.psb";
    SaveToFilePSD(document, psb);
    LayeredDocument back;
    back.Params().PSD_LoadLayers = true;
    ASSERT_TRUE(LoadFromFilePSD(back, psb));
    EXPECT_TRUE(test::SameLayers(back, document));
}

}  // namespace
}  // namespace pfg
