#include "psd/psd_read_layer_records.h"

#include <string>

#include "document/error.h"
#include "psd/windows1252.h"

namespace pfg {
namespace {

// Mask data: rectangle (16 bytes), default colour and flags; more may follow.
constexpr std::uint32_t kMaskRectBytes = 16;

void CheckSize(const TPSDReaderContext& ctx, const PsdLayerRecord& r, std::size_t index, std::int64_t size,
               const char* field) {
    const std::uint32_t limit = ctx.limits.MaxDimension(ctx.header.Version);
    if (size > limit) {
        throw Error(ErrorKind::Limit, ctx.Stream.Name() + ": " + PsdRecordLabel(r, index) + ": " + field + " " +
                                          std::to_string(size) + " exceeds the limit of " + std::to_string(limit));
    }
}

void ReadChannels(TPSDReaderContext& ctx, PsdLayerRecord& r, std::size_t index) {
    PsdByteReader& in = ctx.Stream;
    const std::uint16_t count = in.U16("layer channel count");
    if (count > ctx.limits.maxChannelsPerLayer) {
        throw Error(ErrorKind::Limit, in.Name() + ": layer " + std::to_string(index) + ": channel count " +
                                          std::to_string(count) + " exceeds the limit of " +
                                          std::to_string(ctx.limits.maxChannelsPerLayer));
    }
    r.channels.resize(count);
    for (auto& channel : r.channels) {
        channel.id = in.I16("channel id");
        if (ctx.header.Wide()) {
            channel.length = in.U64("channel data length");
        } else {
            const std::int32_t length = in.I32("channel data length");
            if (length < 0) {
                throw Error(ErrorKind::Format, in.Name() + ": layer " + std::to_string(index) + ": channel " +
                                                   std::to_string(channel.id) + ": data length " +
                                                   std::to_string(length) + " is negative");
            }
            channel.length = static_cast<std::uint64_t>(length);
        }
    }
}

void ReadMaskData(PsdByteReader& in, PsdLayerRecord& r) {
    const std::uint32_t length = in.U32("layer mask data length");
    PsdByteReader::Section mask(in, length, "layer mask data");
    if (length >= kMaskRectBytes) {
        r.maskTop = in.I32("mask top");
        r.maskLeft = in.I32("mask left");
        r.maskBottom = in.I32("mask bottom");
        r.maskRight = in.I32("mask right");
    }
    // Default colour, flags, and (36-byte form) the real-mask rectangle: the
    // real user mask (-3) is not loaded, so all of it is skipped.
    in.SeekTo(mask.End(), "layer mask data");
}

void ReadExtraData(PsdByteReader& in, PsdLayerRecord& r) {
    const std::uint32_t extraLength = in.U32("layer extra data length");
    PsdByteReader::Section extra(in, extraLength, "layer extra data");
    ReadMaskData(in, r);
    const std::uint32_t rangesLength = in.U32("blending ranges length");
    in.Skip(rangesLength, "blending ranges");
    const std::uint8_t nameLength = in.U8("layer name length");
    std::string name(nameLength, '\0');
    in.Read(std::span(reinterpret_cast<std::uint8_t*>(name.data()), name.size()), "layer name");
    r.name = std::move(name);
    // Additional layer information (tagged blocks) is not interpreted.
    in.SeekTo(extra.End(), "layer extra data");
}

PsdLayerRecord ReadRecord(TPSDReaderContext& ctx, std::size_t index) {
    PsdByteReader& in = ctx.Stream;
    PsdLayerRecord r;
    r.top = in.I32("layer top");
    r.left = in.I32("layer left");
    r.bottom = in.I32("layer bottom");
    r.right = in.I32("layer right");
    ReadChannels(ctx, r, index);
    in.Skip(4 + 4, "blend mode");  // signature and key: every layer is composed normally
    r.opacity = in.U8("layer opacity");
    r.clipping = in.U8("layer clipping");
    r.flags = in.U8("layer flags");
    in.Skip(1, "layer filler");
    ReadExtraData(in, r);
    CheckSize(ctx, r, index, r.Width(), "width");
    CheckSize(ctx, r, index, r.Height(), "height");
    CheckSize(ctx, r, index, r.MaskWidth(), "mask width");
    CheckSize(ctx, r, index, r.MaskHeight(), "mask height");
    return r;
}

}  // namespace

std::string PsdRecordLabel(const PsdLayerRecord& record, std::size_t index) {
    return "layer " + std::to_string(index) + " '" + DecodeWindows1252(record.name) + "'";
}

std::vector<PsdLayerRecord> PsdReadLayerRecords(TPSDReaderContext& ctx, std::uint32_t count) {
    if (count > ctx.limits.maxLayerCount) {
        throw Error(ErrorKind::Limit, ctx.Stream.Name() + ": layer count " + std::to_string(count) +
                                          " exceeds the limit of " + std::to_string(ctx.limits.maxLayerCount));
    }
    std::vector<PsdLayerRecord> records;
    records.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) records.push_back(ReadRecord(ctx, i));
    return records;
}

std::unique_ptr<Layer> PsdMakeLayer(const PsdLayerRecord& r) {
    auto layer = std::make_unique<Layer>();
    layer->PosX = r.left;
    layer->PosY = r.top;
    layer->Opacity = r.opacity / 255.0;
    layer->Name = DecodeWindows1252(r.name);
    layer->Visible = (r.flags & 0x02) == 0;
    layer->Cropped = r.clipping == 0;
    return layer;
}

}  // namespace pfg

