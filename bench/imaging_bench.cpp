// Resampling, flattening and the JPEG codec on benchmark-sized pictures,
// reported in pixels (items) per second.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench_fixtures.h"
#include "imaging/jpeg_codec.h"
#include "imaging/layer_drawing.h"
#include "imaging/resample.h"

namespace pfg::bench {
namespace {

// A 3000 x 2000 photo fitted to a 1000-pixel-wide frame, as Prepare Templates
// (nearest neighbour) and the spreads (cubic B-spline) do.
void Resample(benchmark::State& state, ResampleFilter filter) {
    const LayerImage& photo = Photo();
    for (auto _ : state) {
        LayerImage copy = photo;
        ResampleImage(copy, 1000, 666, filter);
        benchmark::DoNotOptimize(copy.Pixels().data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 1000 * 666));
}

void BM_ResampleNearest(benchmark::State& state) { Resample(state, ResampleFilter::NearestNeighbour); }
BENCHMARK(BM_ResampleNearest)->Unit(benchmark::kMillisecond);

void BM_ResampleCubic(benchmark::State& state) { Resample(state, ResampleFilter::CubicBSpline); }
BENCHMARK(BM_ResampleCubic)->Unit(benchmark::kMillisecond);

// The copy of the photo inside the resampling benchmarks, to subtract.
void BM_PhotoCopy(benchmark::State& state) {
    for (auto _ : state) {
        LayerImage copy = Photo();
        benchmark::DoNotOptimize(copy.Pixels().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Photo().Pixels().size()));
}
BENCHMARK(BM_PhotoCopy)->Unit(benchmark::kMillisecond);

void BM_Flatten(benchmark::State& state) {
    const LayeredDocument& page = FilledPage();
    PixelRect area;
    for (auto _ : state) {
        LayerImage canvas = DrawLayers(page, &area);
        benchmark::DoNotOptimize(canvas.Pixels().data());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t{area.width} * area.height);
}
BENCHMARK(BM_Flatten)->Unit(benchmark::kMillisecond);

// The merged image of a save, drawn 64 rows at a time as the writer asks for it.
void BM_FlattenInStrips(benchmark::State& state) {
    const LayeredDocument& page = FilledPage();
    const PixelRect area = DocumentPage(page);
    LayerImage strip;
    for (auto _ : state) {
        for (int y0 = 0; y0 < area.height; y0 += 64) {
            DrawLayerRows(page, area, y0, std::min(area.height, y0 + 64), strip);
            benchmark::DoNotOptimize(strip.Pixels().data());
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t{area.width} * area.height);
}
BENCHMARK(BM_FlattenInStrips)->Unit(benchmark::kMillisecond);

void BM_JpegEncodePreview(benchmark::State& state) {
    const LayerImage canvas = DrawLayers(FilledPage());
    JpegEncodeOptions options;
    options.quality = 70;
    options.smoothing = 3;
    options.previewSampling = true;
    options.writeJfifDensity = true;
    for (auto _ : state) benchmark::DoNotOptimize(EncodeJpeg(canvas, options).size());
    state.SetItemsProcessed(state.iterations() * std::int64_t{canvas.Width()} * canvas.Height());
}
BENCHMARK(BM_JpegEncodePreview)->Unit(benchmark::kMillisecond);

void BM_JpegDecodePhoto(benchmark::State& state) {
    const Bytes& jpeg = PhotoJpeg();
    for (auto _ : state) benchmark::DoNotOptimize(DecodeJpeg(jpeg, "photo").Pixels().data());
    state.SetItemsProcessed(state.iterations() * 3000 * 2000);
}
BENCHMARK(BM_JpegDecodePhoto)->Unit(benchmark::kMillisecond);

// The photo as Prepare Templates decodes it: straight to a 1000-pixel-wide frame.
void BM_JpegDecodePhotoNearest(benchmark::State& state) {
    const Bytes& jpeg = PhotoJpeg();
    const FitSize fit = [](int, int) { return std::pair{1000, 666}; };
    for (auto _ : state) benchmark::DoNotOptimize(DecodeJpegFitted(jpeg, "photo", fit, ResampleFilter::NearestNeighbour).Pixels().data());
    state.SetItemsProcessed(state.iterations() * 3000 * 2000);
}
BENCHMARK(BM_JpegDecodePhotoNearest)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pfg::bench
