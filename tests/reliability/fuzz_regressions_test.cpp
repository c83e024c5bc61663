// Inputs that once misbehaved, kept as files under tests/fixtures/fuzz-regressions
// (the fuzz_replay_* tests also run them under the sanitizers); here what
// each must give is stated.
#include <gtest/gtest.h>

#include "document/error.h"
#include "psd/input_stream.h"
#include "psd/psd_loader.h"
#include "reliability_documents.h"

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

}  // namespace
}  // namespace pfg
