#include "psd/psd_write_layer_record.h"

#include <cmath>
#include <string>
#include <vector>

#include "document/error.h"
#include "psd/unicode_text.h"
#include "psd/windows1252.h"

namespace pfg {

namespace {

// Rectangle edges are signed 32-bit in the file; a layer beyond them cannot be stored.
std::uint32_t Edge(std::int64_t value, const OutputStream& stream) {
    if (value < INT32_MIN || value > INT32_MAX) {
        throw Error(ErrorKind::Limit, stream.Name() + ": layer edge " + std::to_string(value) +
                                          " is outside the signed 32-bit range of a PSD rectangle");
    }
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
}

void WriteRect(OutputStream& out, const Layer& layer) {
    WriteBE(out, Edge(layer.PosY, out), 4);
    WriteBE(out, Edge(layer.PosX, out), 4);
    WriteBE(out, Edge(std::int64_t{layer.PosY} + layer.Height(), out), 4);
    WriteBE(out, Edge(std::int64_t{layer.PosX} + layer.Width(), out), 4);
}

void WriteChannelList(PsdWriteContext& ctx, const Layer& layer, bool hasMask, ChannelLengthSlots& slots,
                      int layerIndex) {
    OutputStream& out = ctx.stream;
    const int colours = ChannelCount(layer.Image.Format());
    const int count = colours + (layer.Image.HasAlpha() ? 1 : 0) + (hasMask ? 1 : 0);
    WriteBE(out, static_cast<std::uint16_t>(count), 2);
    auto entry = [&](int id) {
        WriteBE(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(id)), 2);
        slots.Add(layerIndex, out.Position());
        WriteBE(out, 0, ctx.LengthBytes());
    };
    if (layer.Image.HasAlpha()) entry(-1);
    for (int c = 0; c < colours; ++c) entry(c);
    if (hasMask) entry(-2);
}

void WriteMaskData(OutputStream& out, const Layer* mask) {
    if (!mask) {
        WriteBE(out, 0, 4);
        return;
    }
    WriteBE(out, 20, 4);
    WriteRect(out, *mask);
    WriteU8(out, mask->MaskDefaultColor);
    WriteU8(out, mask->MaskDisabled ? 2 : 0);  // bit 1: switched off
    WriteBE(out, 0, 2);
}

// A blend key is four characters; anything else (a model filled in by hand)
// is written as normal rather than as a record other readers misparse.
std::string BlendKey(const std::string& key) { return key.size() == 4 ? key : "norm"; }

std::span<const std::uint8_t> AsBytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The full name as UTF-16: a count of code units, then the units, padded to
// a multiple of 4 as Photoshop writes it. Returns the bytes written.
std::uint64_t WriteUnicodeName(OutputStream& out, const std::string& name) {
    const std::vector<std::uint16_t> units = EncodeUtf16(name);
    std::uint64_t length = 4 + 2 * std::uint64_t{units.size()};
    const std::uint64_t padding = (4 - length % 4) % 4;
    length += padding;
    WriteAscii(out, "8BIM");
    WriteAscii(out, "luni");
    WriteBE(out, length, 4);
    WriteBE(out, units.size(), 4);
    for (const std::uint16_t unit : units) WriteBE(out, unit, 2);
    for (std::uint64_t i = 0; i < padding; ++i) WriteU8(out, 0);
    return 12 + length;
}

}  // namespace

std::uint8_t PsdOpacityByte(double opacity) {
    // 1e-6 is far below one step (1/255) yet far above the rounding error of
    // byte ÷ 255 × 255, so loaded values land back on their byte.
    const double scaled = std::floor(opacity * 255.0 + 1e-6);
    if (!(scaled > 0.0)) return 0;  // also NaN
    if (scaled >= 255.0) return 255;
    return static_cast<std::uint8_t>(scaled);
}

void PsdWriteLayerRecord(PsdWriteContext& ctx, const Layer& layer, const Layer* mask, ChannelLengthSlots& slots,
                         int layerIndex) {
    OutputStream& out = ctx.stream;
    WriteRect(out, layer);
    WriteChannelList(ctx, layer, mask != nullptr, slots, layerIndex);
    WriteAscii(out, "8BIM");
    WriteBytes(out, AsBytes(BlendKey(layer.BlendMode)));
    WriteU8(out, PsdOpacityByte(layer.Opacity));
    WriteU8(out, layer.Clipped ? 1 : 0);     // 1: clipped to the base layer below
    WriteU8(out, layer.Visible ? 0 : 2);     // bit 1: hidden
    WriteU8(out, 0);                         // filler
    const std::uint64_t extraLengthAt = out.Position();
    WriteBE(out, 0, 4);
    WriteMaskData(out, mask);
    WriteBE(out, 0, 4);  // blending ranges
    // The Pascal name for readers that know no other; the "luni" block keeps
    // what Windows-1252 cannot hold and names beyond 255 bytes.
    const std::string name = EncodeWindows1252(layer.Name, 255);
    WriteU8(out, static_cast<std::uint8_t>(name.size()));
    WriteBytes(out, AsBytes(name));
    std::uint64_t extra = 4 + (mask ? 20 : 0) + 4 + 1 + name.size();
    // Photoshop pads the name with bytes of value 1, not 0; readers skip either.
    for (; extra % 4 != 0; ++extra) WriteU8(out, 1);
    extra += WriteUnicodeName(out, layer.Name);
    PatchBE(out, extraLengthAt, extra, 4);
}

}  // namespace pfg
