#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pfg {
class LayeredDocument;
}

namespace pfg::test {

using Bytes = std::vector<std::uint8_t>;

// Appends big-endian numbers and raw bytes; the tests' own tiny PSD writer.
class BeWriter {
public:
    BeWriter& U8(std::uint8_t v);
    BeWriter& U16(std::uint16_t v);
    BeWriter& U32(std::uint32_t v);
    BeWriter& U64(std::uint64_t v);
    BeWriter& Append(const Bytes& bytes);
    BeWriter& Append(const std::string& text);
    const Bytes& Data() const { return data_; }

private:
    Bytes data_;
};

// One channel of a layer record: its id and its complete data (compression
// code first), exactly as it stands in the file.
struct TestChannel {
    std::int16_t id = 0;
    Bytes data;
};

struct TestLayer {
    std::int32_t top = 0, left = 0, bottom = 0, right = 0;
    std::vector<TestChannel> channels;
    std::string blendMode = "norm";
    std::uint8_t opacity = 255;
    std::uint8_t clipping = 0;
    std::uint8_t flags = 0;
    Bytes maskData;  // the layer mask data block after its length (0, 20 or 36 bytes)
    std::string name;
    Bytes taggedBlocks;  // additional layer information after the padded name (see TaggedBlock)
};

struct TestPsd {
    std::uint16_t version = 1;
    std::uint16_t channels = 3;
    std::uint32_t rows = 1;
    std::uint32_t columns = 1;
    std::uint16_t depth = 8;
    std::uint16_t mode = 3;
    Bytes colorModeData;
    Bytes resources;  // the resource section's content (see Resource)
    std::vector<TestLayer> layers;
    bool negativeLayerCount = false;
    bool layersInLr16 = false;  // Photoshop's place for the layers of 16-bit files
    Bytes merged;               // the composite: compression code and data
};

Bytes BuildPsd(const TestPsd& psd);

// An 8-bit RGB layer of h x w raw pixels of one value, with a transparency
// plane of value alpha (none when alpha is negative).
TestLayer RgbLayer(int top, int left, int h, int w, std::uint8_t value, const std::string& name, int alpha = 200);
// An RGB document of w x h with the layers and a raw composite of 77s.
TestPsd RgbDocument(int w, int h, std::vector<TestLayer> layers, std::uint16_t channels = 3);

// One "8BIM" resource block with a padded Pascal name and padded data.
Bytes Resource(std::uint16_t id, const std::string& name, const Bytes& data);
// Resolution info: 16.16 fixed-point dpi for x and y, each with its display
// unit (1 per inch, 2 per cm) and size unit (1 inches, 2 cm, ...).
Bytes ResolutionData(std::uint32_t fixedX, std::uint32_t fixedY, std::uint16_t resUnit = 1,
                     std::uint16_t sizeUnit = 1);

// One "8BIM" tagged block of a layer record; the data is padded to even.
Bytes TaggedBlock(const std::string& key, const Bytes& data);
// A "luni" block: the unit count and the UTF-16 units, padded to 4 as Photoshop does.
Bytes UnicodeNameBlock(const std::u16string& name);
// An "lsct" block: 1 open folder, 2 closed folder, 3 closing divider; with a
// blend key the 12-byte form.
Bytes SectionBlock(std::uint32_t type, const std::string& blendKey = "");

// Layer channel data from stored rows (every row already at stored size).
Bytes RawPlane(const std::vector<Bytes>& rows);
Bytes PackBitsPlane(const std::vector<Bytes>& rows, bool wideCounts = false);
Bytes ZipPlane(const std::vector<Bytes>& rows, bool prediction, int depth);
// Literal-only PackBits of one row.
Bytes PackRow(const Bytes& row);

// A raw merged composite: code 0, then the planes' rows in channel order.
Bytes RawComposite(const std::vector<std::vector<Bytes>>& planes);
Bytes PackBitsComposite(const std::vector<std::vector<Bytes>>& planes, bool wideCounts = false);

// A plane of h rows of w identical bytes.
std::vector<Bytes> Rows(int w, int h, std::uint8_t value);

// The 20-byte layer mask data for a rectangle, its default colour and flags.
Bytes MaskData(std::int32_t top, std::int32_t left, std::int32_t bottom, std::int32_t right,
               std::uint8_t defaultColor = 0, std::uint8_t flags = 0);

// Concatenation, for composing resource sections and the like.
Bytes operator+(Bytes a, const Bytes& b);

// Loads the bytes into the document through LoadFromStreamPSD, named "test.psd".
bool LoadPsdBytes(LayeredDocument& document, const Bytes& bytes);

// A document set up as the template batch loads: layers on, replacing.
void UseLayerLoad(LayeredDocument& document, bool replace = true);

}  // namespace pfg::test
