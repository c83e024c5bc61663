/*
 * Builds the benchmark inputs lazily, each in a function-local static made on its first call and
 * shared until exit. Page() saves the page to PageFile() as it is built, so anything that reads
 * the file must call Page() first. PagePackedRows() packs PageRows() in the same order, and
 * FilledPage() fits Photo(), decoded from PhotoJpeg(), into the page's frames.
 */
#include "bench_fixtures.h"

#include <unistd.h>

#include <algorithm>

#include "batch/random_source.h"
#include "demo/bench_pages.h"
#include "imaging/jpeg_codec.h"
#include "imaging/resample.h"
#include "preparation/tag_placeholders.h"
#include "psd/packbits_encode.h"
#include "psd/psd_saver.h"
#include "psd/psd_source_rows.h"

namespace pfg::bench {

namespace {

// Page and FilledPage both build from this seed.
constexpr std::uint64_t kSeed = 20240917;

LayeredDocument SavedPage() {
    LayeredDocument page = demo::BuildBenchPage(kSeed);
    // A save conforms the page as the batch holds it: every layer with transparency.
    const std::filesystem::path file = PageFile();
    SaveToFilePSD(page, file);
    return page;
}

// Per layer, the transparency rows come first (when present and the layer is no mask), then every
// row of channel 0, then channel 1 and so on; BM_LayerRowDecode relies on this order to find layer
// 0's colour rows.
std::vector<Bytes> RowsOf(const LayeredDocument& page) {
    std::vector<Bytes> rows;
    for (int i = 0; i < page.LayersCount(); ++i) {
        const LayerImage& image = page.Layers(i).Image;
        const AlphaChannel* alpha = image.AlphaOrNull();
        // A mask is written as its grey bytes alone.
        if (alpha && !page.Layers(i).IsMask) {
            for (int y = 0; y < image.Height(); ++y) {
                rows.emplace_back(alpha->Row(y), alpha->Row(y) + alpha->Width());
            }
        }
        for (int c = 0; c < ChannelCount(image.Format()); ++c) {
            for (int y = 0; y < image.Height(); ++y) {
                Bytes row(PsdColorRowBytes(image));
                PsdBuildColorRow(image, c, y, row);
                rows.push_back(std::move(row));
            }
        }
    }
    return rows;
}

}  // namespace

// The run's temporary folder, removed with its files when the program ends.
class ScratchFolder {
public:
    // The process id keeps runs side by side from sharing a folder.
    ScratchFolder()
        : path_(std::filesystem::temp_directory_path() / ("plateforge-bench-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        // The error_code overload keeps a failed removal from throwing during exit.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

const std::filesystem::path& PageFile() {
    static const ScratchFolder scratch;
    static const std::filesystem::path file = scratch.Path() / "page.psd";
    return file;
}

const LayeredDocument& Page() {
    static const LayeredDocument page = SavedPage();
    return page;
}

std::uint64_t PageRawBytes() { return demo::RawPlaneBytes(Page()); }

const std::vector<Bytes>& PageRows() {
    static const std::vector<Bytes> rows = RowsOf(Page());
    return rows;
}

const std::vector<Bytes>& PagePackedRows() {
    static const std::vector<Bytes> packed = [] {
        std::vector<Bytes> out;
        for (const Bytes& row : PageRows()) {
            // The buffer is sized for the worst case, then cut to the length PsdPackBitsRow
            // returns.
            Bytes encoded(PackBitsWorstCase(row.size()));
            encoded.resize(PsdPackBitsRow(row, encoded));
            out.push_back(std::move(encoded));
        }
        return out;
    }();
    return packed;
}

const Bytes& PhotoJpeg() {
    static const Bytes jpeg = [] {
        LayerImage photo(3000, 2000, PixelFormat::pf24RGB);
        // A smooth gradient with grain, close to the set's photos in file size.
        std::uint32_t state = 12345;
        for (int y = 0; y < photo.Height(); ++y) {
            std::uint8_t* row = photo.Row(y);
            for (int x = 0; x < photo.Width(); ++x) {
                for (int c = 0; c < 3; ++c) {
                    // A 32-bit xorshift step from a fixed state gives the same grain every run.
                    state ^= state << 13;
                    state ^= state >> 17;
                    state ^= state << 5;
                    // A slow diagonal ramp per channel: at x = 100, y = 50 it is 100/16 + 50/8 =
                    // 12 for red and 300/16 + 50/10 = 23 for blue.
                    const int base = (x * (c + 1) / 16 + y / (c + 8)) % 256;
                    // state % 13 - 6 adds noise in -6..6, clamped back to 0..255.
                    row[3 * x + c] = static_cast<std::uint8_t>(std::clamp(base + int(state % 13u) - 6, 0, 255));
                }
            }
        }
        JpegEncodeOptions options;
        options.quality = 90;
        return EncodeJpeg(photo, options);
    }();
    return jpeg;
}

const LayerImage& Photo() {
    static const LayerImage photo = DecodeJpeg(PhotoJpeg(), "photo");
    return photo;
}

const LayeredDocument& FilledPage() {
    static const LayeredDocument filled = [] {
        LayeredDocument page = demo::BuildBenchPage(kSeed);
        for (int i = 1; i < page.LayersCount(); ++i) {
            Layer& layer = page.Layers(i);
            // Only a non-mask layer directly followed by a mask gets the photo; the bound check
            // comes before reading layer i + 1.
            if (layer.IsMask || i + 1 >= page.LayersCount() || !page.Layers(i + 1).IsMask) continue;
            LayerImage fitted = Photo();
            // Height is two thirds of the width, matching the photo's 3:2 shape: a 1000-pixel-wide
            // layer gets 1000 x 666.
            ResampleImage(fitted, layer.Width(), layer.Width() * 2 / 3, ResampleFilter::NearestNeighbour);
            layer.Image = std::move(fitted);
        }
        page.Background = {222, 227, 243};
        return page;
    }();
    return filled;
}

}  // namespace pfg::bench
