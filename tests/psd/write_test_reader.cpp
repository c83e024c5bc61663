/*
 * Parses the writer's output independently and checks every length field against the bytes its
 * content actually takes. Cursor reads big-endian fields and throws std::runtime_error on any
 * overrun. ParseWrittenPsd walks the sections in file order: header, colour mode data, resources
 * with even padding, and the layer and mask section. That section holds all records first, then
 * every record's channel blocks in record and channel order, and the merged image comes last.
 * Version 2 selects the large format, which widens channel lengths, section lengths and row
 * counts.
 */
#include "psd/write_test_reader.h"

#include <stdexcept>

namespace pfg::test {

namespace {

// Keeps a reference to the bytes, so the data must outlive the cursor.
class Cursor {
public:
    explicit Cursor(const Bytes& data) : data_(data) {}
    std::uint64_t Pos() const { return pos_; }
    void Seek(std::uint64_t pos) {
        if (pos > data_.size()) throw std::runtime_error("seek past the end to " + std::to_string(pos));
        pos_ = pos;
    }
    // Reads width bytes, most significant first: bytes 01 2C give 300. A width of 8 fills the
    // whole 64-bit value.
    std::uint64_t BE(int width) {
        Need(static_cast<std::uint64_t>(width));
        std::uint64_t v = 0;
        for (int i = 0; i < width; ++i) v = (v << 8) | data_[pos_++];
        return v;
    }
    // Reinterprets the four bytes as two's complement, so FF FF FF FF gives -1.
    std::int32_t S32() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(BE(4))); }
    Bytes Take(std::uint64_t n) {
        Need(n);
        Bytes out(data_.begin() + static_cast<std::ptrdiff_t>(pos_), data_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
        pos_ += n;
        return out;
    }
    std::string Text(std::uint64_t n) {
        Bytes b = Take(n);
        return std::string(b.begin(), b.end());
    }

private:
    void Need(std::uint64_t n) const {
        // Compares against the bytes left rather than pos_ + n. pos_ never exceeds the size, so
        // the subtraction cannot wrap, and a huge n cannot overflow.
        if (n > data_.size() - pos_) {
            throw std::runtime_error("need " + std::to_string(n) + " bytes at " + std::to_string(pos_) + ", " +
                                     std::to_string(data_.size() - pos_) + " left");
        }
    }
    const Bytes& data_;
    std::uint64_t pos_ = 0;
};

void Expect(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error(what);
}

WrittenRecord ParseRecord(Cursor& c, bool large) {
    WrittenRecord r;
    r.top = c.S32();
    r.left = c.S32();
    r.bottom = c.S32();
    r.right = c.S32();
    const auto count = c.BE(2);
    for (std::uint64_t i = 0; i < count; ++i) {
        WrittenChannel ch;
        ch.id = static_cast<std::int16_t>(c.BE(2));
        // Channel lengths are 8 bytes in the large format and 4 otherwise.
        ch.length = c.BE(large ? 8 : 4);
        r.channels.push_back(ch);
    }
    r.blendSignature = c.Text(4);
    r.blendKey = c.Text(4);
    r.opacity = static_cast<std::uint8_t>(c.BE(1));
    r.clipping = static_cast<std::uint8_t>(c.BE(1));
    r.flags = static_cast<std::uint8_t>(c.BE(1));
    r.filler = static_cast<std::uint8_t>(c.BE(1));
    r.extraLength = static_cast<std::uint32_t>(c.BE(4));
    // Measured after the length field, so extraEnd bounds everything up to the end of the tagged
    // blocks.
    const std::uint64_t extraStart = c.Pos();
    const std::uint64_t extraEnd = extraStart + r.extraLength;
    r.maskLength = static_cast<std::uint32_t>(c.BE(4));
    if (r.maskLength > 0) {
        // The rectangle takes 16 bytes; the rest goes into maskTail whatever its size.
        Expect(r.maskLength >= 16, "mask data shorter than its rectangle");
        r.maskTop = c.S32();
        r.maskLeft = c.S32();
        r.maskBottom = c.S32();
        r.maskRight = c.S32();
        r.maskTail = c.Take(r.maskLength - 16);
    }
    r.blendingRangesLength = static_cast<std::uint32_t>(c.BE(4));
    c.Take(r.blendingRangesLength);
    // A one-byte length followed by that many raw bytes.
    const auto n = c.BE(1);
    r.name = c.Text(n);
    Expect(c.Pos() <= extraEnd, "record runs past its extra data length");
    // Pads to a multiple of 4 counted from extraStart, so the mask data and blending ranges count
    // too. "ab" ends at 11 bytes, so (4 - 11%4) % 4 = 1. The padding is capped by the bytes left
    // before extraEnd.
    r.namePadding = c.Take(std::min(extraEnd - c.Pos(), (4 - (c.Pos() - extraStart) % 4) % 4));
    while (c.Pos() < extraEnd) {
        WrittenTaggedBlock block;
        block.signature = c.Text(4);
        block.key = c.Text(4);
        const auto length = c.BE(4);
        // The length field stays 4 bytes even in the large format.
        Expect(length % 2 == 0, "odd tagged block length");
        block.data = c.Take(length);
        Expect(c.Pos() <= extraEnd, "tagged block runs past its extra data length");
        r.blocks.push_back(block);
    }
    return r;
}

}  // namespace

// Reads a 4-byte big-endian unit count, then that many big-endian 16-bit units. Bytes after the
// units are ignored, and several luni blocks would be concatenated.
std::vector<std::uint16_t> WrittenRecord::UnicodeName() const {
    std::vector<std::uint16_t> units;
    for (const auto& block : blocks) {
        if (block.key != "luni") continue;
        Expect(block.data.size() >= 4, "luni block without its count");
        const std::size_t count = (std::size_t{block.data[0]} << 24) | (std::size_t{block.data[1]} << 16) |
                                  (std::size_t{block.data[2]} << 8) | block.data[3];
        Expect(4 + 2 * count <= block.data.size(), "luni count beyond its block");
        for (std::size_t i = 0; i < count; ++i) {
            units.push_back(static_cast<std::uint16_t>((block.data[4 + 2 * i] << 8) | block.data[5 + 2 * i]));
        }
    }
    return units;
}

namespace {

// All row counts come before any row data. counts are 4 bytes wide when large and 2 otherwise.
// size includes the compression word when one is read; the compression value is not checked.
WrittenBlock ParseBlock(Cursor& c, std::uint64_t rowsTotal, bool large, bool withCompression = true) {
    WrittenBlock b;
    const std::uint64_t start = c.Pos();
    if (withCompression) b.compression = static_cast<std::uint16_t>(c.BE(2));
    for (std::uint64_t i = 0; i < rowsTotal; ++i) b.counts.push_back(static_cast<std::uint32_t>(c.BE(large ? 4 : 2)));
    for (std::uint32_t n : b.counts) b.rows.push_back(UnpackBits(c.Take(n)));
    b.size = c.Pos() - start;
    return b;
}

void ParseLayerInfo(Cursor& c, WrittenPsd& psd, bool large) {
    const std::uint64_t start = c.Pos();
    psd.layerCount = static_cast<std::int16_t>(c.BE(2));
    // All records come first; channel data follows only after the last record.
    for (int i = 0; i < psd.layerCount; ++i) psd.records.push_back(ParseRecord(c, large));
    for (const auto& r : psd.records) {
        std::vector<WrittenBlock> blocks;
        for (const auto& ch : r.channels) {
            const bool isMask = ch.id == -2;
            // Channel -2 takes its row count from the mask rectangle, and every other channel from
            // the layer rectangle.
            const std::int64_t rows = isMask ? std::int64_t{r.maskBottom} - r.maskTop : std::int64_t{r.bottom} - r.top;
            const std::uint64_t blockStart = c.Pos();
            blocks.push_back(ParseBlock(c, static_cast<std::uint64_t>(rows), large));
            Expect(c.Pos() - blockStart == ch.length, "channel " + std::to_string(ch.id) + " length " +
                                                          std::to_string(ch.length) + " but block takes " +
                                                          std::to_string(c.Pos() - blockStart));
        }
        psd.layerBlocks.push_back(std::move(blocks));
    }
    // start is just past the layer-info length field, so the length excludes its own field.
    Expect(c.Pos() - start == psd.layerInfoLength, "layer info length " + std::to_string(psd.layerInfoLength) +
                                                       " but content takes " + std::to_string(c.Pos() - start));
}

}  // namespace

const WrittenResource* WrittenPsd::Resource(std::uint16_t id) const {
    for (const auto& r : resources) {
        if (r.id == id) return &r;
    }
    return nullptr;
}

// A control below 128 copies the next control+1 bytes. One above 128 repeats the next byte
// 257-control times, so FE 07 gives three 07 bytes. 128 adds nothing.
Bytes UnpackBits(const Bytes& packed) {
    Bytes out;
    std::size_t i = 0;
    while (i < packed.size()) {
        const std::uint8_t h = packed[i++];
        if (h < 128) {
            Expect(i + h + 1 <= packed.size(), "literal runs past the row");
            out.insert(out.end(), packed.begin() + static_cast<std::ptrdiff_t>(i),
                       packed.begin() + static_cast<std::ptrdiff_t>(i + h + 1));
            i += h + 1;
        } else if (h > 128) {
            Expect(i < packed.size(), "repeat without its byte");
            out.insert(out.end(), 257 - h, packed[i++]);
        }
    }
    return out;
}

WrittenPsd ParseWrittenPsd(const Bytes& file) {
    Cursor c(file);
    WrittenPsd psd;
    Expect(c.Text(4) == "8BPS", "signature");
    psd.version = static_cast<std::uint16_t>(c.BE(2));
    // Version 2 is the large format, and every width choice below depends on it.
    const bool large = psd.version == 2;
    Expect(c.Take(6) == Bytes(6, 0), "reserved bytes");
    psd.channels = static_cast<std::uint16_t>(c.BE(2));
    psd.rows = static_cast<std::uint32_t>(c.BE(4));
    psd.columns = static_cast<std::uint32_t>(c.BE(4));
    psd.depth = static_cast<std::uint16_t>(c.BE(2));
    psd.mode = static_cast<std::uint16_t>(c.BE(2));
    // The colour mode data has a 4-byte length, then that many bytes.
    psd.colorModeData = c.Take(c.BE(4));

    psd.resourcesLength = static_cast<std::uint32_t>(c.BE(4));
    const std::uint64_t resourcesEnd = c.Pos() + psd.resourcesLength;
    while (c.Pos() < resourcesEnd) {
        // A resource that ends at an odd offset is followed by one zero pad byte, so each resource
        // starts even.
        if (c.Pos() % 2) Expect(c.BE(1) == 0, "resource pad byte");
        // Stops when the last resource's pad byte closes the section.
        if (c.Pos() >= resourcesEnd) break;
        WrittenResource r;
        r.offset = c.Pos();
        Expect(c.Text(4) == "8BIM", "resource signature");
        r.id = static_cast<std::uint16_t>(c.BE(2));
        // An empty padded name takes two zero bytes.
        Expect(c.BE(2) == 0, "resource name must be empty");
        r.data = c.Take(c.BE(4));
        psd.resources.push_back(std::move(r));
    }
    Expect(c.Pos() == resourcesEnd, "resources run past their section");

    psd.layerMaskOffset = c.Pos();
    // The section length is 8 bytes when large; layerMaskEnd is then measured from just after it.
    psd.layerMaskLength = c.BE(large ? 8 : 4);
    const std::uint64_t layerMaskEnd = c.Pos() + psd.layerMaskLength;
    psd.layerInfoLength = c.BE(large ? 8 : 4);
    // A zero layer-info length means no records and no channel blocks follow.
    if (psd.layerInfoLength > 0) ParseLayerInfo(c, psd, large);
    // 4 bytes in both formats.
    psd.globalMaskLength = static_cast<std::uint32_t>(c.BE(4));
    Expect(c.Pos() == layerMaskEnd, "layer and mask section length disagrees with its content");

    psd.mergedOffset = c.Pos();
    // One compression word covers the merged image, whose row counts run channel by channel.
    psd.merged = ParseBlock(c, std::uint64_t{psd.channels} * psd.rows, large);
    // The merged image must end the file exactly.
    Expect(c.Pos() == file.size(), "bytes after the merged image");
    return psd;
}

}  // namespace pfg::test
