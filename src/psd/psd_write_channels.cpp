#include "psd/psd_write_channels.h"

#include <algorithm>
#include <future>
#include <string>
#include <system_error>

#include "io/error.h"
#include "psd/packbits_encode.h"
#include "psd/psd_source_rows.h"
#include "psd/psd_write_row.h"

namespace pfg {

namespace {

void ReportChannel(const PsdChannelParams& params, bool perChannel, int channel, int channels) {
    if (!perChannel || !params.progress || !*params.progress) return;
    (*params.progress)(static_cast<int>(static_cast<std::int64_t>(channel) * 100 / channels));
}

// Rows drawn at a time: a few hundred kilobytes of a page-wide strip.
constexpr int kStripRows = 64;

// The strips of the merged image in order; with ahead, the one after the
// strip handed out is drawn on another thread meanwhile, into a second buffer.
class StripsAhead {
public:
    StripsAhead(const PsdMergedStrips& strips, int height, bool ahead)
        : strips_(strips), height_(height), ahead_(ahead) {}

    // The strip starting at row y0, valid until the next call.
    const LayerImage& Next(int y0) {
        LayerImage& current = buffers_[turn_];
        if (drawing_.valid()) {
            drawing_.get();
        } else {
            Draw(y0, current);
        }
        if (!ahead_) return current;
        turn_ ^= 1;
        const int next = y0 + kStripRows;
        if (next < height_) drawing_ = Start(next, buffers_[turn_]);
        return current;
    }

private:
    void Draw(int y0, LayerImage& strip) const { strips_(y0, std::min(height_, y0 + kStripRows), strip); }
    std::future<void> Start(int y0, LayerImage& strip) const {
        try {
            return std::async(std::launch::async, [this, y0, &strip] { Draw(y0, strip); });
        } catch (const std::system_error&) {
            return std::async(std::launch::deferred, [this, y0, &strip] { Draw(y0, strip); });
        }
    }

    const PsdMergedStrips& strips_;
    int height_;
    bool ahead_;
    LayerImage buffers_[2];
    int turn_ = 0;
    std::future<void> drawing_;  // declared last: destroyed first, waiting for a strip still drawn
};

}  // namespace

void PsdWriteMergedChannels(const PsdChannelParams& params, const LayerImage& image, bool progressPerChannel) {
    const std::size_t colorBytes = PsdColorRowBytes(image);
    const int channels = ChannelCount(image.Format());
    PsdRowWriter rows(params.stream, params.large, colorBytes);
    WriteBE(params.stream, kPsdPackBits, 2);
    rows.BeginTable(image.Height(), channels);
    for (int c = 0; c < channels; ++c) {
        for (int y = 0; y < image.Height(); ++y) {
            auto source = rows.SourceRow(colorBytes);
            PsdBuildColorRow(image, c, y, source);
            PsdWriteRow(rows, source, y, c);
        }
        ReportChannel(params, progressPerChannel, c, channels);
    }
    rows.EndTable();
}

void PsdWriteMergedStrips(const PsdChannelParams& params, int width, int height, const PsdMergedStrips& strips,
                          bool progressPerChannel) {
    constexpr int kChannels = 3;
    const auto rowBytes = static_cast<std::size_t>(width);
    PsdRowWriter rows(params.stream, params.large, rowBytes);
    WriteBE(params.stream, kPsdPackBits, 2);
    rows.BeginTable(height, kChannels);
    // Reserved at their worst case so that they never move while growing;
    // only the pages the packed rows fill are ever touched.
    std::vector<std::uint8_t> waiting[kChannels - 1];
    for (auto& packed : waiting) packed.reserve(PackBitsWorstCase(rowBytes) * static_cast<std::size_t>(height));
    StripsAhead ahead(strips, height, params.threads > 1);
    for (int y0 = 0; y0 < height; y0 += kStripRows) {
        const int y1 = std::min(height, y0 + kStripRows);
        const LayerImage& strip = ahead.Next(y0);
        for (int y = y0; y < y1; ++y) {
            for (int c = 0; c < kChannels; ++c) {
                auto source = rows.SourceRow(rowBytes);
                PsdBuildColorRow(strip, c, y - y0, source);
                if (c == 0) {
                    PsdWriteRow(rows, source, y, c);
                } else {
                    PsdPackRowInto(rows, source, y, c, waiting[c - 1]);
                }
            }
        }
    }
    ReportChannel(params, progressPerChannel, 0, kChannels);
    for (int c = 1; c < kChannels; ++c) {
        params.stream.Write(waiting[c - 1]);
        std::vector<std::uint8_t>().swap(waiting[c - 1]);
        ReportChannel(params, progressPerChannel, c, kChannels);
    }
    rows.EndTable();
}

}  // namespace pfg
