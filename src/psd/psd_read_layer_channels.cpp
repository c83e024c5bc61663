#include "psd/psd_read_layer_channels.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "io/error.h"
#include "psd/psd_layer_groups.h"
#include "psd/psd_read_channel.h"
#include "psd/psd_read_layer_records.h"

namespace pfg {
namespace {

constexpr std::int16_t kUserMaskId = -2;
constexpr std::int16_t kRealUserMaskId = -3;
constexpr std::uint8_t kMaskFromRendering = 0x08;
// A user mask is decoded as 8-bit grey whatever the document's mode.
const PsdPixelMapping kMaskMapping{PsdPixelMapping::Kind::Gray, PixelFormat::pf8g, 1, -1};

// The channel that holds a record's user mask and the fields that go with it.
struct UserMask {
    std::int16_t id = 0;  // 0: none
    std::int32_t top = 0, left = 0, bottom = 0, right = 0;
    std::uint8_t defaultColor = 0;
    std::uint8_t flags = 0;
    std::int64_t Width() const { return std::max<std::int64_t>(0, std::int64_t{right} - left); }
    std::int64_t Height() const { return std::max<std::int64_t>(0, std::int64_t{bottom} - top); }
};

// With a vector mask, Photoshop's channel -2 is its own rendering of the
// vector mask (and of the user mask, in channel -3, when there is one),
// without the masks' densities: the vector mask is drawn from its path, so
// the rendering would apply it twice.
UserMask UserMaskOf(const PsdLayerRecord& r) {
    const bool hasReal = r.hasRealMask && std::any_of(r.channels.begin(), r.channels.end(), [](const auto& c) {
                             return c.id == kRealUserMaskId;
                         });
    if (hasReal) {
        return {kRealUserMaskId, r.realMaskTop,          r.realMaskLeft, r.realMaskBottom, r.realMaskRight,
                r.realMaskDefaultColor, r.realMaskFlags};
    }
    if (r.vectorMaskKey && (r.maskFlags & kMaskFromRendering)) return {};
    return {kUserMaskId, r.maskTop, r.maskLeft, r.maskBottom, r.maskRight, r.maskDefaultColor, r.maskFlags};
}

struct RecordOutput {
    std::unique_ptr<Layer> layer;
    std::unique_ptr<Layer> mask;
};

std::int64_t RowsOf(const PsdLayerRecord& r) {
    return std::max(r.Height(), UserMaskOf(r).Height()) * static_cast<std::int64_t>(r.channels.size());
}

std::uint64_t ChannelBytes(const TPSDReaderContext& ctx, const PsdLayerRecord& r, std::uint64_t sum) {
    for (const auto& channel : r.channels) {
        if (channel.length > ctx.Stream.Size() - std::min(sum, ctx.Stream.Size())) {
            // Beyond the whole file: the Require below names it as truncation.
            return ctx.Stream.Size() + 1;
        }
        sum += channel.length;
    }
    return sum;
}

// A rectangle beyond the format's ceiling is refused only here, when pixels
// are about to be allocated for it: a record may state any rectangle for a
// mask or layer that has no data (other readers take such files), and the
// sizes are known to fit an int once they pass.
void CheckPlaneSize(const TPSDReaderContext& ctx, const PsdLayerRecord& r, std::size_t index, std::int64_t width,
                    std::int64_t height, const char* what) {
    const std::uint32_t limit = ctx.limits.MaxDimension(ctx.header.Version);
    for (const auto& [size, side] : {std::pair{width, "width"}, std::pair{height, "height"}}) {
        if (size <= limit) continue;
        throw Error(ErrorKind::Limit, ctx.Stream.Name() + ": " + PsdRecordLabel(r, index) + ": " + what + side + " " +
                                          std::to_string(size) + " exceeds the limit of " + std::to_string(limit));
    }
}

// How a layer's planes fill its image. A layer's transparency is channel -1
// alone: Photoshop also lists the id that is the merged image's first alpha
// channel (3 in RGB) in some records; it holds something else.
std::optional<PsdPixelMapping> LayerMapping(const TPSDReaderContext& ctx) {
    auto mapping = PsdMapPixels(ctx.header.Depth, ctx.header.Mode);
    if (mapping) mapping->alphaId = -1;
    return mapping;
}

void DecodeMaskPlane(TPSDReaderContext& ctx, const PsdLayerRecord& r, const UserMask& user, std::size_t index,
                     RecordOutput& out, PsdPlaneShape shape, std::uint16_t compression) {
    const int depth = ctx.header.Depth;
    if (depth != 8 && depth != 16) return;  // no byte form of 1-bit or other masks
    if (!out.mask) {
        out.mask = std::make_unique<Layer>();
        out.mask->PosX = user.left;
        out.mask->PosY = user.top;
        out.mask->IsMask = true;
        out.mask->Visible = false;
        out.mask->MaskDefaultColor = user.defaultColor;
        out.mask->MaskDisabled = (user.flags & 0x02) != 0;
        out.mask->MaskDensity = r.userMaskDensity;
        out.mask->MaskFeatherPx = r.userMaskFeather;
        out.mask->Groups = out.layer->Groups;
    }
    if (user.Width() == 0 || user.Height() == 0) return;
    CheckPlaneSize(ctx, r, index, user.Width(), user.Height(), "mask ");
    shape.widthPx = static_cast<int>(user.Width());
    shape.heightPx = static_cast<int>(user.Height());
    const auto rowBytes = PsdStoredRowBytes(static_cast<std::uint64_t>(shape.widthPx), depth);
    PsdPlane plane = PsdOpenPlane(ctx.Stream, compression, static_cast<std::uint64_t>(shape.heightPx), rowBytes,
                                  depth, ctx.header.Wide(), ctx.limits);
    PsdReadChannel(ctx, out.mask->Image, kMaskMapping, 0, shape, plane);
}

void DecodeLayerPlane(TPSDReaderContext& ctx, const PsdLayerRecord& r, std::size_t index,
                      const PsdChannelEntry& channel, RecordOutput& out) {
    if (channel.length < 2) return;  // not even a compression code: an empty plane
    PsdByteReader& in = ctx.Stream;
    PsdByteReader::Section section(in, channel.length, "channel data");
    const std::uint16_t compression = in.U16("channel compression");
    PsdPlaneShape shape;
    shape.storedDepth = ctx.header.Depth;
    shape.label = in.Name() + ": " + PsdRecordLabel(r, index) + " channel " + std::to_string(channel.id);
    if (channel.id == kUserMaskId || channel.id == kRealUserMaskId) {
        const UserMask user = UserMaskOf(r);
        if (channel.id == user.id) DecodeMaskPlane(ctx, r, user, index, out, shape, compression);
        return;
    }
    const auto mapping = LayerMapping(ctx);
    if (!mapping) return;
    if (!mapping->IsColour(channel.id) && !mapping->IsAlpha(channel.id)) return;
    if (r.Width() == 0 || r.Height() == 0) return;
    CheckPlaneSize(ctx, r, index, r.Width(), r.Height(), "");
    shape.widthPx = static_cast<int>(r.Width());
    shape.heightPx = static_cast<int>(r.Height());
    const auto rowBytes = PsdStoredRowBytes(static_cast<std::uint64_t>(shape.widthPx), shape.storedDepth);
    PsdPlane plane = PsdOpenPlane(in, compression, static_cast<std::uint64_t>(shape.heightPx), rowBytes,
                                  shape.storedDepth, ctx.header.Wide(), ctx.limits);
    PsdReadChannel(ctx, out.layer->Image, *mapping, channel.id, shape, plane);
}

// Whether any record has a plane with pixels and data behind it (more than a
// compression code). Called once the channel data is known to be in the file.
bool AnyPixelData(const std::vector<PsdLayerRecord>& records) {
    for (const auto& r : records) {
        const UserMask user = UserMaskOf(r);
        const bool hasArea = (r.Width() > 0 && r.Height() > 0) || (user.Width() > 0 && user.Height() > 0);
        if (!hasArea) continue;
        for (const auto& channel : r.channels) {
            if (channel.length > 2) return true;
        }
    }
    return false;
}

// The pixel memory every record's planes will take once decoded, as the
// decoders allocate it (one image per record, a transparency plane, a mask).
// Folder records are not decoded. A plane that will be decoded must fit the
// format's ceiling, which also keeps the sums below in 64 bits.
std::uint64_t ClaimedPixelBytes(const TPSDReaderContext& ctx, const PsdLayerRecord& r, std::size_t index) {
    if (r.sectionType != 0) return 0;
    const auto mapping = LayerMapping(ctx);
    const bool maskable = ctx.header.Depth == 8 || ctx.header.Depth == 16;
    bool image = false;
    bool alpha = false;
    bool mask = false;
    const UserMask user = UserMaskOf(r);
    for (const auto& channel : r.channels) {
        if (channel.length < 2) continue;  // never decoded
        if (user.id != 0 && channel.id == user.id) mask = maskable;
        if (mapping && mapping->IsColour(channel.id)) image = true;
        if (mapping && mapping->IsAlpha(channel.id)) image = alpha = true;
    }
    if (image) CheckPlaneSize(ctx, r, index, r.Width(), r.Height(), "");
    if (mask) CheckPlaneSize(ctx, r, index, user.Width(), user.Height(), "mask ");
    const auto area = static_cast<std::uint64_t>(r.Width()) * static_cast<std::uint64_t>(r.Height());
    std::uint64_t bytes = 0;
    if (image && area > 0) bytes += RowBytes(mapping->format, static_cast<std::uint64_t>(r.Width())) * r.Height();
    if (alpha) bytes += area;
    if (mask) bytes += static_cast<std::uint64_t>(user.Width()) * static_cast<std::uint64_t>(user.Height());
    return bytes;
}

// Planes are charged one by one as they are decoded; a file whose layers
// together claim more than the load may take is refused before the first of
// them is allocated instead of after gigabytes of them.
void CheckPixelClaims(const TPSDReaderContext& ctx, const std::vector<PsdLayerRecord>& records) {
    // Each record's claim is below 2^43 (sides of at most 300 000, 8 bytes a
    // pixel) and there are at most 65 535 records: the sum stays in 64 bits.
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < records.size(); ++i) total += ClaimedPixelBytes(ctx, records[i], i);
    if (total > ctx.limits.maxDecodedBytes - ctx.decodedBytes) {
        throw Error(ErrorKind::Limit, ctx.Stream.Name() + ": the layers need " + std::to_string(total) +
                                          " bytes of pixels, which exceeds the limit of " +
                                          std::to_string(ctx.limits.maxDecodedBytes));
    }
}

std::int64_t TotalRows(const std::vector<PsdLayerRecord>& records) {
    std::int64_t total = 0;
    for (const auto& r : records) total += RowsOf(r);
    return total;
}

// One record's planes, decoded into out: where they start in the file and
// what went wrong, kept for the record in list order.
struct RecordDecode {
    std::size_t index = 0;
    std::uint64_t offset = 0;
    RecordOutput out;
    bool selected = true;
    std::exception_ptr failure;
};

void DecodeRecord(TPSDReaderContext& ctx, const PsdLayerRecord& r, RecordDecode& decode) {
    if (!decode.selected) return;
    std::uint64_t offset = decode.offset;
    for (const auto& channel : r.channels) {
        ctx.Stream.SeekTo(offset, "channel data");
        DecodeLayerPlane(ctx, r, decode.index, channel, decode.out);
        offset += channel.length;
    }
}

// The records decoded by `threads` threads, each taking the next record in
// list order, the extra ones reading through streams of their own. The
// first failure in list order is raised, as a decode in order would meet it;
// every record before it has been decoded. False, with nothing decoded, when
// the data cannot be read twice.
bool DecodeInParallel(TPSDReaderContext& ctx, const std::vector<PsdLayerRecord>& records,
                      std::vector<RecordDecode>& decodes, int threads) {
    const int helpers = std::min(threads, static_cast<int>(decodes.size())) - 1;
    std::vector<std::unique_ptr<InputStream>> streams;
    for (int h = 0; h < helpers; ++h) {
        auto stream = ctx.Stream.Source().OpenAgain();
        if (!stream) break;
        streams.push_back(std::move(stream));
    }
    if (streams.empty()) return false;
    std::atomic<std::size_t> next = 0;
    std::atomic<bool> failed = false;
    // Rows the helpers finished, for the caller's progress, which this thread reports.
    std::atomic<std::int64_t> helperRows = 0;
    const auto work = [&](TPSDReaderContext& worker, bool reportsProgress) {
        for (;;) {
            if (reportsProgress) worker.XProgress.val += helperRows.exchange(0);
            if (failed) return;
            const std::size_t k = next++;
            if (k >= decodes.size()) return;
            const std::int64_t rowsBefore = worker.XProgress.val;
            try {
                DecodeRecord(worker, records[decodes[k].index], decodes[k]);
            } catch (...) {
                decodes[k].failure = std::current_exception();
                failed = true;
            }
            if (!reportsProgress) helperRows += worker.XProgress.val - rowsBefore;
        }
    };
    const std::uint64_t decodedBefore = ctx.decodedBytes;
    std::vector<std::unique_ptr<PsdByteReader>> readers;
    std::vector<PsdProgress> progress(streams.size());
    std::vector<TPSDReaderContext> contexts;
    contexts.reserve(streams.size());
    for (std::size_t h = 0; h < streams.size(); ++h) {
        readers.push_back(std::make_unique<PsdByteReader>(*streams[h], ctx.Stream));
        progress[h].callback = [](int) {};  // counts rows; the caller reports them
        contexts.push_back(TPSDReaderContext{.Stream = *readers[h],
                                             .params = ctx.params,
                                             .XProgress = progress[h],
                                             .limits = ctx.limits,
                                             .header = ctx.header,
                                             .colormap = ctx.colormap,
                                             .transpindex = ctx.transpindex,
                                             .layers = nullptr,
                                             .LoadLayers = ctx.LoadLayers,
                                             .MergedBitmap = nullptr,
                                             .thumbnailLoaded = ctx.thumbnailLoaded,
                                             .hasICC = ctx.hasICC,
                                             .layerPixelsPresent = ctx.layerPixelsPresent,
                                             .decodedBytes = ctx.decodedBytes});
    }
    std::vector<std::thread> running;
    // Reserved first: a failed growth would destroy threads still running.
    running.reserve(contexts.size());
    try {
        for (auto& worker : contexts) running.emplace_back(work, std::ref(worker), false);
    } catch (const std::system_error&) {
        // Fewer threads than asked: the ones running and this one share the records.
    }
    work(ctx, true);
    for (std::thread& t : running) t.join();
    ctx.XProgress.val += helperRows.exchange(0);
    for (const auto& worker : contexts) ctx.decodedBytes += worker.decodedBytes - decodedBefore;
    for (const RecordDecode& decode : decodes) {
        if (decode.failure) std::rethrow_exception(decode.failure);
    }
    return true;
}

}  // namespace

void PsdDropEmptyLayers(PsdLayerList& layers) {
    std::size_t i = 0;
    while (i < layers.size()) {
        if (!layers[i]->Image.IsEmpty()) {
            ++i;
            continue;
        }
        const bool ownerOfMask = !layers[i]->IsMask && i + 1 < layers.size() && layers[i + 1]->IsMask;
        layers.erase(layers.begin() + static_cast<std::ptrdiff_t>(i));
        if (ownerOfMask) layers.erase(layers.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void PsdReadLayerChannels(TPSDReaderContext& ctx, const std::vector<PsdLayerRecord>& records,
                          std::uint64_t channelDataStart) {
    PsdByteReader& in = ctx.Stream;
    in.SeekTo(channelDataStart, "layer channel data");
    std::uint64_t total = 0;
    for (const auto& r : records) total = ChannelBytes(ctx, r, total);
    in.Require(total, "layer channel data");
    if (AnyPixelData(records)) ctx.layerPixelsPresent = true;
    if (ctx.params.PSD_SelectLayer.empty()) CheckPixelClaims(ctx, records);

    ctx.XProgress.Restart(TotalRows(records));
    const std::string& select = ctx.params.PSD_SelectLayer;
    std::uint64_t offset = channelDataStart;
    std::vector<RecordDecode> decodes;
    const auto groups = PsdLayerGroups(records);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const PsdLayerRecord& r = records[i];
        const std::uint64_t start = offset;
        for (const auto& channel : r.channels) offset += channel.length;
        // A folder or its closing divider: its attributes reach the members
        // through Groups. Photoshop gives these records no pixels; other
        // writers give them a 1 x 1 rectangle, which is not a picture either.
        if (r.sectionType != 0) continue;
        RecordDecode decode{i, start, {PsdMakeLayer(r), nullptr}, false, nullptr};
        decode.out.layer->Groups = groups[i];
        decode.selected = select.empty() || decode.out.layer->Name == select;
        if (!select.empty() && decode.selected) ctx.XProgress.tot = RowsOf(r);
        decodes.push_back(std::move(decode));
    }
    // With every claim checked above, records can be decoded on several
    // threads; one chosen by name is decoded alone.
    const int threads = select.empty() ? ctx.params.PSD_Threads : 1;
    if (threads <= 1 || decodes.size() < 2 || !DecodeInParallel(ctx, records, decodes, threads)) {
        for (RecordDecode& decode : decodes) DecodeRecord(ctx, records[decode.index], decode);
    }
    in.SeekTo(offset, "layer channel data");
    PsdLayerList out;
    for (RecordDecode& decode : decodes) {
        out.push_back(std::move(decode.out.layer));
        if (decode.out.mask) out.push_back(std::move(decode.out.mask));
    }
    PsdDropEmptyLayers(out);
    for (auto& layer : out) ctx.layers->push_back(std::move(layer));
}

}  // namespace pfg
