/*
 * Assembles PSD and PSB files byte by byte for loader tests. BeWriter collects big-endian numbers
 * and raw bytes, and the free helpers return channel planes, tagged blocks, resources and layer
 * records as Bytes, which a test places into a TestPsd. BuildPsd then writes the header, colour
 * mode data, resources, the layer and mask section and the merged composite in file order. Section
 * and channel lengths become 8 bytes when version is 2. LoadPsdBytes passes the result to
 * LoadFromStreamPSD from memory.
 */
#include "support/psd_test_builder.h"

#include <zlib.h>

#include <stdexcept>

#include "document/layered_document.h"
#include "io/input_stream.h"
#include "psd/psd_loader.h"

namespace pfg::test {

BeWriter& BeWriter::U8(std::uint8_t v) {
    data_.push_back(v);
    return *this;
}
// Each wider writer splits its value and writes the high half first, so U16(0x0102) appends 01 02
// and U32 and U64 follow the same pattern.
BeWriter& BeWriter::U16(std::uint16_t v) { return U8(static_cast<std::uint8_t>(v >> 8)).U8(static_cast<std::uint8_t>(v)); }
BeWriter& BeWriter::U32(std::uint32_t v) {
    return U16(static_cast<std::uint16_t>(v >> 16)).U16(static_cast<std::uint16_t>(v));
}
BeWriter& BeWriter::U64(std::uint64_t v) {
    return U32(static_cast<std::uint32_t>(v >> 32)).U32(static_cast<std::uint32_t>(v));
}
BeWriter& BeWriter::Append(const Bytes& bytes) {
    data_.insert(data_.end(), bytes.begin(), bytes.end());
    return *this;
}
BeWriter& BeWriter::Append(const std::string& text) {
    data_.insert(data_.end(), text.begin(), text.end());
    return *this;
}

namespace {

// Version 2 files use 8-byte lengths; otherwise the value is cut to 32 bits.
void Length(BeWriter& w, bool wide, std::uint64_t v) {
    if (wide) {
        w.U64(v);
    } else {
        w.U32(static_cast<std::uint32_t>(v));
    }
}

// Writes only the record: bounds, the channel count, each channel's id and data length, blend
// signature and key, opacity, clipping, flags, a filler byte, then the extra-data block. The
// channel bytes themselves are written later by LayerInfoBody.
Bytes Record(const TestLayer& layer, bool wide) {
    BeWriter w;
    w.U32(static_cast<std::uint32_t>(layer.top)).U32(static_cast<std::uint32_t>(layer.left));
    w.U32(static_cast<std::uint32_t>(layer.bottom)).U32(static_cast<std::uint32_t>(layer.right));
    w.U16(static_cast<std::uint16_t>(layer.channels.size()));
    for (const auto& c : layer.channels) {
        w.U16(static_cast<std::uint16_t>(c.id));
        Length(w, wide, c.data.size());
    }
    w.Append(std::string("8BIM")).Append(layer.blendMode);
    w.U8(layer.opacity).U8(layer.clipping).U8(layer.flags).U8(0);
    BeWriter extra;
    extra.U32(static_cast<std::uint32_t>(layer.maskData.size())).Append(layer.maskData);
    extra.U32(0);  // blending ranges
    // Mask length, mask, ranges and Pascal name are padded together to a multiple of 4: with no
    // mask and name "ab" that is 4+4+1+2 = 11 bytes, padded to 12.
    extra.U8(static_cast<std::uint8_t>(layer.name.size())).Append(layer.name);
    while (extra.Data().size() % 4 != 0) extra.U8(0);
    extra.Append(layer.taggedBlocks);
    // The extra block's length covers the padding and the tagged blocks.
    w.U32(static_cast<std::uint32_t>(extra.Data().size())).Append(extra.Data());
    return w.Data();
}

Bytes LayerInfoBody(const TestPsd& psd) {
    const bool wide = psd.version == 2;
    BeWriter w;
    // With negativeLayerCount two layers are written as -2, which is 0xFFFE.
    const auto count = static_cast<std::int16_t>(psd.layers.size());
    w.U16(static_cast<std::uint16_t>(psd.negativeLayerCount ? -count : count));
    for (const auto& layer : psd.layers) w.Append(Record(layer, wide));
    // After all records, every layer's channel data follows in the same layer and channel order,
    // and the body is then padded to an even length.
    for (const auto& layer : psd.layers) {
        for (const auto& c : layer.channels) w.Append(c.data);
    }
    while (w.Data().size() % 2 != 0) w.U8(0);
    return w.Data();
}

Bytes LayerAndMaskSection(const TestPsd& psd) {
    const bool wide = psd.version == 2;
    BeWriter w;
    // Without layers the section is empty, so BuildPsd writes a zero length for it.
    if (psd.layers.empty()) return w.Data();
    const Bytes body = LayerInfoBody(psd);
    // In the Lr16 form the ordinary layer info and global mask info are empty, and the body goes
    // into an "Lr16" block with its own length; the section is then padded to a multiple of 4.
    if (psd.layersInLr16) {
        Length(w, wide, 0);  // the ordinary layer information is empty
        w.U32(0);            // global layer mask info
        w.Append(std::string("8BIMLr16"));
        Length(w, wide, body.size());
        w.Append(body);
        while (w.Data().size() % 4 != 0) w.U8(0);
    } else {
        // Ordinary form: length, body, then a zero-length global layer mask info.
        Length(w, wide, body.size());
        w.Append(body);
        w.U32(0);
    }
    return w.Data();
}

}  // namespace

Bytes BuildPsd(const TestPsd& psd) {
    const bool wide = psd.version == 2;
    BeWriter w;
    // Signature and version, then six reserved zero bytes written as a U32 and a U16.
    w.Append(std::string("8BPS")).U16(psd.version).U32(0).U16(0);
    // Height (rows) comes before width (columns).
    w.U16(psd.channels).U32(psd.rows).U32(psd.columns).U16(psd.depth).U16(psd.mode);
    w.U32(static_cast<std::uint32_t>(psd.colorModeData.size())).Append(psd.colorModeData);
    w.U32(static_cast<std::uint32_t>(psd.resources.size())).Append(psd.resources);
    const Bytes layerSection = LayerAndMaskSection(psd);
    Length(w, wide, layerSection.size());
    w.Append(layerSection);
    // The composite is appended with no length field, as the last part of the file.
    w.Append(psd.merged);
    return w.Data();
}

// The bounds come from the size: top 2, left 3, h 4, w 5 gives bottom 6 and right 8. A
// transparency channel with id -1 comes first when alpha is not negative, then ids 0, 1 and 2,
// each a raw plane of h rows of w bytes.
TestLayer RgbLayer(int top, int left, int h, int w, std::uint8_t value, const std::string& name, int alpha) {
    TestLayer layer;
    layer.top = top;
    layer.left = left;
    layer.bottom = top + h;
    layer.right = left + w;
    layer.name = name;
    if (alpha >= 0) layer.channels.push_back({-1, RawPlane(Rows(w, h, static_cast<std::uint8_t>(alpha)))});
    for (std::int16_t id : {0, 1, 2}) layer.channels.push_back({id, RawPlane(Rows(w, h, value))});
    return layer;
}

// The composite has one plane of 77s for each of the channels, so the count of planes follows the
// header's channel count.
TestPsd RgbDocument(int w, int h, std::vector<TestLayer> layers, std::uint16_t channels) {
    TestPsd psd;
    psd.columns = static_cast<std::uint32_t>(w);
    psd.rows = static_cast<std::uint32_t>(h);
    psd.channels = channels;
    psd.layers = std::move(layers);
    psd.merged = RawComposite(std::vector<std::vector<Bytes>>(channels, Rows(w, h, 77)));
    return psd;
}

// The length byte plus the name must be even, so an even-length name gets a pad byte; an empty
// name takes 2 bytes. The data is padded to even, but its length field keeps the unpadded size.
Bytes Resource(std::uint16_t id, const std::string& name, const Bytes& data) {
    BeWriter w;
    w.Append(std::string("8BIM")).U16(id).U8(static_cast<std::uint8_t>(name.size())).Append(name);
    if (name.size() % 2 == 0) w.U8(0);
    w.U32(static_cast<std::uint32_t>(data.size())).Append(data);
    if (data.size() % 2 != 0) w.U8(0);
    return w.Data();
}

Bytes ResolutionData(std::uint32_t fixedX, std::uint32_t fixedY, std::uint16_t resUnit, std::uint16_t sizeUnit) {
    BeWriter w;
    w.U32(fixedX).U16(resUnit).U16(sizeUnit).U32(fixedY).U16(resUnit).U16(sizeUnit);
    return w.Data();
}

// Unlike Resource, the length field here holds the padded size: 3 data bytes give a length of 4
// and one zero byte.
Bytes TaggedBlock(const std::string& key, const Bytes& data) {
    BeWriter w;
    const std::size_t padded = data.size() + data.size() % 2;
    w.Append(std::string("8BIM")).Append(key).U32(static_cast<std::uint32_t>(padded)).Append(data);
    if (padded != data.size()) w.U8(0);
    return w.Data();
}

// The unit count is followed by each UTF-16 unit in big-endian order, padded to 4 before wrapping:
// "ab" takes 8 bytes, and "abc" takes 10 bytes padded to 12.
Bytes UnicodeNameBlock(const std::u16string& name) {
    BeWriter w;
    w.U32(static_cast<std::uint32_t>(name.size()));
    for (const char16_t unit : name) w.U16(static_cast<std::uint16_t>(unit));
    while (w.Data().size() % 4 != 0) w.U8(0);
    return TaggedBlock("luni", w.Data());
}

// Type alone gives 4 bytes; with a blend key, "8BIM" and the key make it 12.
Bytes SectionBlock(std::uint32_t type, const std::string& blendKey) {
    BeWriter w;
    w.U32(type);
    if (!blendKey.empty()) w.Append(std::string("8BIM")).Append(blendKey);
    return TaggedBlock("lsct", w.Data());
}

// Compression code 0, then the rows joined with no row counts.
Bytes RawPlane(const std::vector<Bytes>& rows) {
    BeWriter w;
    w.U16(0);
    for (const auto& r : rows) w.Append(r);
    return w.Data();
}

// Writes only literal runs of up to 128 bytes, each led by its length minus 1. A 300-byte row
// gives headers 127, 127 and 43, and an empty row gives no bytes.
Bytes PackRow(const Bytes& row) {
    Bytes out;
    for (std::size_t i = 0; i < row.size(); i += 128) {
        const std::size_t n = std::min<std::size_t>(128, row.size() - i);
        out.push_back(static_cast<std::uint8_t>(n - 1));
        out.insert(out.end(), row.begin() + static_cast<std::ptrdiff_t>(i),
                   row.begin() + static_cast<std::ptrdiff_t>(i + n));
    }
    return out;
}

// Compression code 1, then one byte count per packed row (2 bytes each, 4 with wideCounts), then
// all the packed rows.
Bytes PackBitsPlane(const std::vector<Bytes>& rows, bool wideCounts) {
    BeWriter w;
    w.U16(1);
    std::vector<Bytes> packed;
    for (const auto& r : rows) packed.push_back(PackRow(r));
    for (const auto& p : packed) {
        if (wideCounts) {
            w.U32(static_cast<std::uint32_t>(p.size()));
        } else {
            w.U16(static_cast<std::uint16_t>(p.size()));
        }
    }
    for (const auto& p : packed) w.Append(p);
    return w.Data();
}

// Code 2 is plain zlib and code 3 adds prediction. Prediction replaces each sample with its
// difference from the one before, walking backward so each step subtracts an unchanged value: the
// 8-bit row 10 12 15 becomes 10 2 3. For 16-bit samples, big-endian pairs are subtracted modulo
// 65536.
Bytes ZipPlane(const std::vector<Bytes>& rows, bool prediction, int depth) {
    Bytes raw;
    for (Bytes r : rows) {
        if (prediction && depth == 16) {
            for (std::size_t s = r.size() / 2 - 1; s >= 1; --s) {
                const unsigned v = ((unsigned{r[2 * s]} << 8) | r[2 * s + 1]) -
                                   ((unsigned{r[2 * s - 2]} << 8) | r[2 * s - 1]);
                r[2 * s] = static_cast<std::uint8_t>(v >> 8);
                r[2 * s + 1] = static_cast<std::uint8_t>(v);
            }
        } else if (prediction) {
            for (std::size_t i = r.size() - 1; i >= 1; --i) r[i] = static_cast<std::uint8_t>(r[i] - r[i - 1]);
        }
        raw.insert(raw.end(), r.begin(), r.end());
    }
    // compressBound sizes the buffer for the worst case, and compress reports the real size for
    // the resize; any zlib failure throws.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(size);
    if (compress(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size())) != Z_OK) {
        throw std::runtime_error("zlib compress failed in a test fixture");
    }
    packed.resize(size);
    BeWriter w;
    w.U16(prediction ? 3 : 2).Append(packed);
    return w.Data();
}

// A single code 0 precedes all the planes' rows, in channel order.
Bytes RawComposite(const std::vector<std::vector<Bytes>>& planes) {
    BeWriter w;
    w.U16(0);
    for (const auto& plane : planes) {
        for (const auto& r : plane) w.Append(r);
    }
    return w.Data();
}

// The composite's row counts and rows run on across channels, as one plane of all their rows.
Bytes PackBitsComposite(const std::vector<std::vector<Bytes>>& planes, bool wideCounts) {
    // One code 1 leads a shared count table, so 3 channels of 2 rows give 6 counts and then 6
    // packed rows.
    std::vector<Bytes> rows;
    for (const auto& plane : planes) rows.insert(rows.end(), plane.begin(), plane.end());
    return PackBitsPlane(rows, wideCounts);
}

std::vector<Bytes> Rows(int w, int h, std::uint8_t value) {
    return std::vector<Bytes>(static_cast<std::size_t>(h), Bytes(static_cast<std::size_t>(w), value));
}

// Four 4-byte edges, then default colour, flags and two zero bytes, 20 bytes in all.
Bytes MaskData(std::int32_t top, std::int32_t left, std::int32_t bottom, std::int32_t right, std::uint8_t defaultColor,
               std::uint8_t flags) {
    BeWriter w;
    w.U32(static_cast<std::uint32_t>(top)).U32(static_cast<std::uint32_t>(left));
    w.U32(static_cast<std::uint32_t>(bottom)).U32(static_cast<std::uint32_t>(right));
    w.U8(defaultColor).U8(flags).U16(0);  // padding to 20
    return w.Data();
}

// a is taken by value, so the caller's vector is left as it was.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Returns whatever the loader returns, reading from a memory stream over bytes.
bool LoadPsdBytes(LayeredDocument& document, const Bytes& bytes) {
    MemoryInputStream stream(bytes, "test.psd");
    return LoadFromStreamPSD(document, stream);
}

// Only the two layer-loading parameters are set; the rest of the document's parameters stay as
// they are.
void UseLayerLoad(LayeredDocument& document, bool replace) {
    document.Params().PSD_LoadLayers = true;
    document.Params().PSD_ReplaceLayers = replace;
}

}  // namespace pfg::test
