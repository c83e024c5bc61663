/*
 * Reads the per-layer records of the layer info and turns a record into a bare Layer. Each record
 * is read in file order: bounds, channel ids and lengths, blend key, opacity, clipping and flags,
 * then the extra data (mask data, skipped blending ranges, Pascal name, tagged blocks). Every
 * variable-length part is read inside a Section, and the reader then seeks to that Section's end,
 * so a part read short does not misplace what follows. Counts are checked against ctx.limits
 * before any allocation sized by them.
 */
#include "psd/psd_read_layer_records.h"

#include <cmath>
#include <cstring>
#include <string>

#include "io/error.h"
#include "io/windows1252.h"
#include "psd/psd_read_layer_tagged_blocks.h"
#include "psd/psd_read_vector_mask.h"

namespace pfg {
namespace {

// Mask data: rectangle (16 bytes), default colour and flags; more may follow.
constexpr std::uint32_t kMaskRectBytes = 16;
// Rectangle, default colour, flags, then the real mask's flags, default colour and rectangle.
constexpr std::uint32_t kRealMaskEnd = 36;
// Bit of maskFlags saying a parameter byte follows the flags; it is tested only after the flags
// themselves were read.
constexpr std::uint8_t kMaskHasParameters = 0x10;

// The count is checked before resize, so the file cannot size the vector past maxChannelsPerLayer.
// Wide (version 2) files store 8-byte unsigned lengths; others store signed 32-bit lengths, and a
// negative one throws, so every stored length is non-negative.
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

// The mask parameters: a byte telling which follow, then each one present.
void ReadMaskParameters(PsdByteReader& in, PsdLayerRecord& r) {
    // A mask section that ends right after the flags has no parameter byte; the record keeps its
    // existing densities and feathers.
    if (in.Remaining() < 1) return;
    const std::uint8_t present = in.U8("mask parameter flags");
    // The 8 bytes are copied bit for bit into a double; NaN, infinities, zero and negatives all
    // become 0, so a stored -1.0 yields 0 while 2.5 stays 2.5.
    auto feather = [&](const char* what) {
        const std::uint64_t bits = in.U64(what);
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return std::isfinite(value) && value > 0 ? value : 0.0;
    };
    // The fields are consecutive in this fixed order, so a cleared bit must skip its read, or
    // every later field would shift.
    if (present & 0x01) r.userMaskDensity = in.U8("user mask density");
    if (present & 0x02) r.userMaskFeather = feather("user mask feather");
    if (present & 0x04) r.vectorMaskDensity = in.U8("vector mask density");
    if (present & 0x08) r.vectorMaskFeather = feather("vector mask feather");
}

// Each group is read only when the stated length covers it: 16 bytes give the rectangle, 18 add
// colour and flags, and 36 (18 + 2 flag bytes + 16 rectangle bytes) add the real mask. A length of
// 0 reads nothing.
void ReadMaskData(PsdByteReader& in, PsdLayerRecord& r) {
    const std::uint32_t length = in.U32("layer mask data length");
    PsdByteReader::Section mask(in, length, "layer mask data");
    if (length >= kMaskRectBytes) {
        r.maskTop = in.I32("mask top");
        r.maskLeft = in.I32("mask left");
        r.maskBottom = in.I32("mask bottom");
        r.maskRight = in.I32("mask right");
    }
    if (length >= kMaskRectBytes + 2) {
        r.maskDefaultColor = in.U8("mask default colour");
        r.maskFlags = in.U8("mask flags");
    }
    // The real mask's fields stand right after the flags, before any
    // parameters: the sizes of Photoshop's -3 channels agree with this order.
    if (length >= kRealMaskEnd) {
        r.hasRealMask = true;
        r.realMaskFlags = in.U8("real mask flags");
        r.realMaskDefaultColor = in.U8("real mask default colour");
        r.realMaskTop = in.I32("real mask top");
        r.realMaskLeft = in.I32("real mask left");
        r.realMaskBottom = in.I32("real mask bottom");
        r.realMaskRight = in.I32("real mask right");
    }
    // Parameters that do not fit the record are left out rather than failing
    // the file: they only soften a mask.
    if (length >= kMaskRectBytes + 2 && (r.maskFlags & kMaskHasParameters)) {
        try {
            ReadMaskParameters(in, r);
        } catch (const Error&) {
            r.userMaskDensity = r.vectorMaskDensity = 255;
            r.userMaskFeather = r.vectorMaskFeather = 0;
        }
    }
    // Skips whatever was not consumed, such as unflagged parameters or padding, so the blending
    // ranges length is read at the right place.
    in.SeekTo(mask.End(), "layer mask data");
}

void ReadExtraData(PsdByteReader& in, bool wideFile, PsdLayerRecord& r) {
    const std::uint32_t extraLength = in.U32("layer extra data length");
    PsdByteReader::Section extra(in, extraLength, "layer extra data");
    ReadMaskData(in, r);
    const std::uint32_t rangesLength = in.U32("blending ranges length");
    in.Skip(rangesLength, "blending ranges");
    // The position of the length byte is kept because the tagged blocks' padding is measured from
    // it.
    const std::uint64_t nameStart = in.Position();
    const std::uint8_t nameLength = in.U8("layer name length");
    // Raw bytes only; DisplayName decodes them as Windows-1252 when no Unicode name was found. A
    // length of 0 gives an empty name.
    std::string name(nameLength, '\0');
    in.Read(std::span(reinterpret_cast<std::uint8_t*>(name.data()), name.size()), "layer name");
    r.name = std::move(name);
    PsdReadLayerTaggedBlocks(in, wideFile, nameStart, r);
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
    in.Skip(4, "blend mode signature");
    in.Read(std::span(reinterpret_cast<std::uint8_t*>(r.blendMode.data()), r.blendMode.size()), "blend mode key");
    // The opacity byte's file position is recorded and passed on as the layer's OpacityByteOffset.
    r.opacityOffset = in.Position();
    r.opacity = in.U8("layer opacity");
    r.clipping = in.U8("layer clipping");
    r.flags = in.U8("layer flags");
    in.Skip(1, "layer filler");
    ReadExtraData(in, ctx.header.Wide(), r);
    return r;
}

}  // namespace

std::string PsdLayerRecord::DisplayName() const { return unicodeName ? *unicodeName : DecodeWindows1252(name); }

std::string PsdRecordLabel(const PsdLayerRecord& record, std::size_t index) {
    return "layer " + std::to_string(index) + " '" + record.DisplayName() + "'";
}

// The limit is checked before reserve, so the header count cannot force a large allocation. Any
// Error from a record propagates and aborts the whole read.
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
    // Opacity is scaled from 0..255 to 0..1, so 128 becomes about 0.502.
    layer->Opacity = r.opacity / 255.0;
    layer->OpacityByteOffset = r.opacityOffset;
    layer->Name = r.DisplayName();
    // Visible only while flag bit 0x02 is clear.
    layer->Visible = (r.flags & 0x02) == 0;
    // Cropped and Clipped are opposites taken from one byte: clipping 0 gives Cropped true and
    // Clipped false.
    layer->Cropped = r.clipping == 0;
    layer->BlendMode = r.blendMode;
    layer->Clipped = r.clipping != 0;
    if (r.vectorMaskKey) {
        try {
            // If parsing throws, the density, feather and pixel-unit settings below are not
            // applied either.
            layer->Vector = PsdReadVectorMask(*r.vectorMaskKey, r.vectorMaskBytes);
            layer->Vector->Density = r.vectorMaskDensity;
            layer->Vector->FeatherPx = r.vectorMaskFeather;
            layer->Vector->InPixels = r.fillLayer;
        } catch (const Error&) {
            // Too short to say even whether it is on: the layer is drawn unshaped.
        }
    }
    return layer;
}

}  // namespace pfg

