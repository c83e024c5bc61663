// PackBits, plane decoding and whole-page PSD load and save, reported in
// bytes of raw planes per second.
#include <benchmark/benchmark.h>

#include "bench_fixtures.h"
#include "io/input_stream.h"
#include "psd/packbits_encode.h"
#include "psd/psd_byte_reader.h"
#include "psd/psd_loader.h"
#include "psd/psd_packbits.h"
#include "psd/psd_pixel_mapping.h"
#include "psd/psd_plane.h"
#include "psd/psd_saver.h"

namespace pfg::bench {
namespace {

// Sum of row lengths; the rates below count unpacked bytes from it.
std::uint64_t TotalBytes(const std::vector<Bytes>& rows) {
    std::uint64_t n = 0;
    for (const Bytes& row : rows) n += row.size();
    return n;
}

// Every plane of the page, one row at a time into a reused buffer.
void BM_PackBitsDecode(benchmark::State& state) {
    const auto& packed = PagePackedRows();
    const auto& rows = PageRows();
    // Reused for every row; each span is cut to that row's unpacked length, so no row may be
    // longer than this buffer.
    Bytes out(2480 * 2);
    for (auto _ : state) {
        // packed[i] is rows[i] packed, since PagePackedRows packs PageRows in order.
        for (std::size_t i = 0; i < packed.size(); ++i) {
            UnpackBits(packed[i], std::span<std::uint8_t>(out.data(), rows[i].size()));
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * TotalBytes(rows)));
    // The packed size in megabytes (1e6 bytes), for comparing with the raw rate.
    state.counters["packed_MB"] = static_cast<double>(TotalBytes(packed)) / 1e6;
}
BENCHMARK(BM_PackBitsDecode)->Unit(benchmark::kMillisecond);

void BM_PackBitsEncode(benchmark::State& state) {
    const auto& rows = PageRows();
    // One output buffer for all rows; the packed length is kept live so the encode is not removed.
    Bytes out(PackBitsWorstCase(2480 * 2));
    for (auto _ : state) {
        for (const Bytes& row : rows) benchmark::DoNotOptimize(PsdPackBitsRow(row, out));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * TotalBytes(rows)));
    // A save also packs the merged image: three planes of the page.
    const LayerImage& base = Page().Layers(0).Image;
    state.counters["raw_bytes"] = static_cast<double>(TotalBytes(rows));
    state.counters["merged_bytes"] = 3.0 * base.Width() * base.Height();
}
BENCHMARK(BM_PackBitsEncode)->Unit(benchmark::kMillisecond);

// The background layer's three colour planes as the reader meets them: a row
// byte count table, PackBits rows, each row stored into the layer's pixels.
void BM_LayerRowDecode(benchmark::State& state) {
    const LayerImage& source = Page().Layers(0).Image;
    const int w = source.Width();
    const int h = source.Height();
    Bytes block;
    // Layer 0's rows open PageRows; when it has transparency its h alpha rows come first, so the
    // colour rows of channel c start at alphaRows + c * h.
    std::uint64_t alphaRows = source.HasAlpha() ? static_cast<std::uint64_t>(h) : 0;
    const auto& packed = PagePackedRows();
    // Each channel is laid out as a table of 16-bit row byte counts, high byte first, then the
    // packed rows: a 300-byte row gives the count bytes 1 and 44.
    for (int c = 0; c < 3; ++c) {
        for (int y = 0; y < h; ++y) {
            const Bytes& row = packed[alphaRows + static_cast<std::size_t>(c) * h + y];
            block.push_back(static_cast<std::uint8_t>(row.size() >> 8));
            block.push_back(static_cast<std::uint8_t>(row.size()));
        }
        for (int y = 0; y < h; ++y) {
            const Bytes& row = packed[alphaRows + static_cast<std::size_t>(c) * h + y];
            block.insert(block.end(), row.begin(), row.end());
        }
    }
    const PsdPixelMapping mapping = *PsdMapPixels(8, 3);
    LayerImage target(w, h, PixelFormat::pf24RGB);
    Bytes buffer(static_cast<std::size_t>(w));
    for (auto _ : state) {
        // The stream and reader are made afresh each pass, so every pass reads the block from its
        // first byte.
        MemoryInputStream stream(block, "plane");
        PsdByteReader reader(stream);
        for (int c = 0; c < 3; ++c) {
            // Planes are opened in the order the block was built, channel 0 to 2.
            PsdPlane plane = PsdOpenPlane(reader, kPsdPackBits, static_cast<std::uint64_t>(h),
                                          static_cast<std::uint64_t>(w), 8, false, PsdLimits{});
            for (int y = 0; y < h; ++y) {
                PsdReadRow(reader, plane, buffer);
                PsdStoreColourRow(mapping, c, buffer, 1, target.Row(y), w);
            }
        }
        benchmark::DoNotOptimize(target.Pixels().data());
    }
    // Counted as three raw w x h planes, not as packed bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 3ull * w * h));
}
BENCHMARK(BM_LayerRowDecode)->Unit(benchmark::kMillisecond);

void BM_LoadFromFilePSD(benchmark::State& state) {
    const auto& file = PageFile();
    (void)Page();
    for (auto _ : state) {
        LayeredDocument document;
        document.Params().PSD_LoadLayers = true;
        document.Params().PSD_ReplaceLayers = true;
        // A refused load marks the run as failed instead of timing nothing.
        if (!LoadFromFilePSD(document, file)) state.SkipWithError("page refused");
        benchmark::DoNotOptimize(document.LayersCount());
    }
    // Rates use raw plane bytes, so load and save read against the PackBits figures.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * PageRawBytes()));
}
BENCHMARK(BM_LoadFromFilePSD)->Unit(benchmark::kMillisecond);

void BM_SaveToFilePSD(benchmark::State& state) {
    // Loaded once outside the loop, so only the save is timed.
    LayeredDocument document = [] {
        LayeredDocument d;
        d.Params().PSD_LoadLayers = true;
        d.Params().PSD_ReplaceLayers = true;
        LoadFromFilePSD(d, PageFile());
        return d;
    }();
    // Overwritten by every save in the scratch folder, which is removed at exit.
    const auto out = PageFile().parent_path() / "saved.psd";
    for (auto _ : state) SaveToFilePSD(document, out);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * PageRawBytes()));
}
BENCHMARK(BM_SaveToFilePSD)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pfg::bench
