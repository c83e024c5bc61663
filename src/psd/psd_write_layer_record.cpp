#include "psd/psd_write_layer_record.h"

#include <cmath>
#include <string>
#include <vector>

#include "io/error.h"
#include "io/unicode_text.h"
#include "io/windows1252.h"
#include "psd/psd_write_vector_mask.h"

namespace pfg {

namespace {

constexpr std::uint32_t kOpenFolder = 1;
constexpr std::uint32_t kFolderEnd = 3;
// A plane of an empty rectangle: the raw compression code alone.
constexpr int kEmptyPlaneBytes = 2;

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

void WriteMaskRect(OutputStream& out, const Layer* mask) {
    if (mask) {
        WriteRect(out, *mask);
    } else {
        for (int edge = 0; edge < 4; ++edge) WriteBE(out, 0, 4);
    }
}

// The user mask's record and the masks' parameters; returns the bytes written,
// the length field included.
std::uint64_t WriteMaskData(OutputStream& out, const Layer* mask, const VectorMask* vector) {
    const bool parameters = PsdHasMaskParameters(mask, vector);
    if (!mask && !parameters) {
        WriteBE(out, 0, 4);
        return 4;
    }
    const std::uint64_t lengthAt = out.Position();
    WriteBE(out, 0, 4);
    const std::uint8_t colour = mask ? mask->MaskDefaultColor : 0;
    // Bit 1: switched off; bit 4: parameters follow.
    const auto flags = static_cast<std::uint8_t>((mask && mask->MaskDisabled ? 2 : 0) | (parameters ? 0x10 : 0));
    WriteMaskRect(out, mask);
    WriteU8(out, colour);
    WriteU8(out, flags);
    std::uint64_t length = 18;
    if (parameters) {
        // Readers take a record of 36 bytes or more to hold the real mask's
        // fields before the parameters: they repeat the user mask's.
        WriteU8(out, flags);
        WriteU8(out, colour);
        WriteMaskRect(out, mask);
        length += 18 + PsdWriteMaskParameters(out, mask, vector);
    }
    for (; length < 20 || length % 4 != 0; ++length) WriteU8(out, 0);
    PatchLength(out, lengthAt, length, 4, "layer mask data");
    return 4 + length;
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

// "lsct": the folder type, and for a folder record "8BIM" and its blend key.
std::uint64_t WriteSectionBlock(OutputStream& out, std::uint32_t type, const std::string& blendKey) {
    const std::uint64_t length = blendKey.empty() ? 4 : 12;
    WriteAscii(out, "8BIM");
    WriteAscii(out, "lsct");
    WriteBE(out, length, 4);
    WriteBE(out, type, 4);
    if (!blendKey.empty()) {
        WriteAscii(out, "8BIM");
        WriteBytes(out, AsBytes(blendKey));
    }
    return 12 + length;
}

// Transparency and the colour channels, as Photoshop lists them for a folder.
int FolderChannelCount(const PsdWriteContext& ctx) { return 1 + ctx.format.channels; }

struct RecordFields {
    std::string blendKey;
    std::uint8_t opacity = 255;
    std::uint8_t clipping = 0;
    std::uint8_t flags = 0;
};

// From the blend mode signature to the end of the extra data: the fields, the
// mask data, the names and, for folder records (sectionType not 0), "lsct".
void WriteFieldsAndExtra(OutputStream& out, const RecordFields& fields, const Layer* mask, const VectorMask* vector,
                         const std::string& utf8Name, std::uint32_t sectionType, const std::string& sectionKey) {
    WriteAscii(out, "8BIM");
    WriteBytes(out, AsBytes(fields.blendKey));
    WriteU8(out, fields.opacity);
    WriteU8(out, fields.clipping);
    WriteU8(out, fields.flags);
    WriteU8(out, 0);  // filler
    const std::uint64_t extraLengthAt = out.Position();
    WriteBE(out, 0, 4);
    std::uint64_t extra = WriteMaskData(out, mask, vector);
    WriteBE(out, 0, 4);  // blending ranges
    // The Pascal name for readers that know no other; the "luni" block keeps
    // what Windows-1252 cannot hold and names beyond 255 bytes.
    const std::string name = EncodeWindows1252(utf8Name, 255);
    WriteU8(out, static_cast<std::uint8_t>(name.size()));
    WriteBytes(out, AsBytes(name));
    extra += 4 + 1 + name.size();
    // Photoshop pads the name with bytes of value 1, not 0; readers skip either.
    for (; extra % 4 != 0; ++extra) WriteU8(out, 1);
    extra += WriteUnicodeName(out, utf8Name);
    if (vector) extra += PsdWriteVectorMaskBlock(out, *vector);
    if (sectionType != 0) extra += WriteSectionBlock(out, sectionType, sectionKey);
    PatchLength(out, extraLengthAt, extra, 4, "layer extra data");
}

// A fill layer's path is not written: its fill is not either, so the layer
// becomes the pixels it showed, and they are shaped by the path already.
const VectorMask* WrittenVectorMask(const Layer& layer) {
    return layer.Vector && !layer.Vector->InPixels ? &*layer.Vector : nullptr;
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
    WriteFieldsAndExtra(out, {BlendKey(layer.BlendMode), PsdOpacityByte(layer.Opacity),
                              static_cast<std::uint8_t>(layer.Clipped ? 1 : 0),
                              static_cast<std::uint8_t>(layer.Visible ? 0 : 2)},
                        mask, WrittenVectorMask(layer), layer.Name, 0, "");
}

void PsdWriteFolderRecord(PsdWriteContext& ctx, const PsdRecordEntry& entry) {
    OutputStream& out = ctx.stream;
    for (int edge = 0; edge < 4; ++edge) WriteBE(out, 0, 4);  // no pixels
    const int channels = FolderChannelCount(ctx);
    WriteBE(out, static_cast<std::uint16_t>(channels), 2);
    for (int c = -1; c + 1 < channels; ++c) {
        WriteBE(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(c)), 2);
        WriteBE(out, kEmptyPlaneBytes, ctx.LengthBytes());
    }
    const LayerGroup& group = *entry.group;
    const bool folder = entry.kind == PsdRecordEntry::Kind::Folder;
    const std::string key = group.BlendMode.size() == 4 ? group.BlendMode : "pass";
    // Photoshop marks folder records with bits 3 and 4 (their pixels say
    // nothing about the picture); bit 1 hides the folder.
    const std::uint8_t flags = static_cast<std::uint8_t>(0x18 | (folder && !group.Visible ? 2 : 0));
    WriteFieldsAndExtra(out, {folder ? key : "norm", folder ? group.Opacity : std::uint8_t{255}, 0, flags}, nullptr,
                        nullptr, folder ? group.Name : "</Layer group>", folder ? kOpenFolder : kFolderEnd,
                        folder ? key : "");
}

void PsdWriteFolderChannels(const PsdWriteContext& ctx) {
    // Each plane is a raw compression code and no rows: the rectangle is empty.
    for (int c = 0; c < FolderChannelCount(ctx); ++c) WriteBE(ctx.stream, 0, kEmptyPlaneBytes);
}

}  // namespace pfg
