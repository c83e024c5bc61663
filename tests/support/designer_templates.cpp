/*
 * Builds in memory the PSD and PSB templates the batch tests run on, using the psd_test_builder
 * helpers. Shape carries the version, colour mode, bit depth and whether layers sit in an Lr16
 * block. Pixels, Frame and Section turn a Shape into layer records, and Canvas wraps them into a
 * 60 by 40 file with a merged image. Groups, TypeAndEffects and Page pair each file with the
 * frames the batch must tag.
 */
#include "support/designer_templates.h"

#include <tuple>

namespace pfg::test {
namespace {

// Every template uses this canvas; Canvas sizes the merged image from it and the background layers
// cover it.
constexpr int kWidth = 60;
constexpr int kHeight = 40;

struct Shape {
    std::uint16_t version = 1;
    std::uint16_t mode = 3;
    std::uint16_t depth = 8;
    bool inLr16 = false;
    // CMYK (mode 4) has four colour channels with ids 0 to 3; other modes have three, ids 0 to 2.
    std::vector<std::int16_t> colourIds() const {
        return mode == 4 ? std::vector<std::int16_t>{0, 1, 2, 3} : std::vector<std::int16_t>{0, 1, 2};
    }
};

std::vector<Bytes> Plane(const Shape& shape, int w, int h, std::uint8_t value) {
    // Row bytes scale with depth: a 20-pixel row is 20 bytes at 8 bits and 40 at 16.
    return Rows(w * shape.depth / 8, h, value);
}

// PSB counts its PackBits rows in 4 bytes.
Bytes Packed(const Shape& shape, int w, int h, std::uint8_t value) {
    return PackBitsPlane(Plane(shape, w, h, value), shape.version == 2);
}

TestLayer Pixels(const Shape& shape, int top, int left, int h, int w, std::uint8_t opacity, const std::string& name) {
    TestLayer layer;
    // Bottom and right are derived from the size: top 2 with height 10 gives bottom 12.
    std::tie(layer.top, layer.left, layer.bottom, layer.right) = std::tuple{top, left, top + h, left + w};
    layer.opacity = opacity;
    layer.name = name;
    // Channel -1 is transparency, filled fully opaque at 255.
    layer.channels.push_back({-1, Packed(shape, w, h, 255)});
    for (std::int16_t id : shape.colourIds()) {
        // Each colour channel gets its own value: id 0 is 40, id 2 is 120, and a CMYK id 3 is 160.
        layer.channels.push_back({id, Packed(shape, w, h, static_cast<std::uint8_t>(40 * (id + 1)))});
    }
    return layer;
}

TestLayer Frame(const Shape& shape, int top, int left, int h, int w, std::uint8_t opacity, const std::string& name) {
    TestLayer layer = Pixels(shape, top, left, h, w, opacity, name);
    // The mask covers the same rectangle as the pixels, and its pixels are stored as channel -2.
    layer.maskData = MaskData(top, left, top + h, left + w);
    layer.channels.push_back({-2, Packed(shape, w, h, 255)});
    return layer;
}

// A group's folder record (1 open, 2 closed) or its end divider (3): no
// pixels, a section block saying which.
TestLayer Section(const Shape& shape, std::uint32_t type, std::uint8_t opacity, std::uint8_t flags,
                  const std::string& name) {
    TestLayer layer;
    layer.opacity = opacity;
    layer.flags = flags;
    layer.name = name;
    // Each channel holds just two zero bytes: a compression field of 0 followed by no pixel data.
    layer.channels.push_back({-1, {0, 0}});
    for (std::int16_t id : shape.colourIds()) layer.channels.push_back({id, {0, 0}});
    layer.taggedBlocks = SectionBlock(type, "pass");
    return layer;
}

void Utf16(BeWriter& w, const std::u16string& text) {
    // A 32-bit count of UTF-16 units, then the units, with no terminator.
    w.U32(static_cast<std::uint32_t>(text.size()));
    for (char16_t c : text) w.U16(c);
}

// The start of an action descriptor: no name, a four-character class and the item count.
void DescriptorHead(BeWriter& w, const std::string& classId, std::uint32_t items) {
    w.U32(16);  // descriptor version
    Utf16(w, u"");
    // A class-id length of 0 means a four-character id follows.
    w.U32(0).Append(classId).U32(items);
}

// A type layer's block as editors write it: transform, the text in a
// descriptor, no warp, and the text's bounds.
Bytes TypeTool(const std::u16string& text) {
    BeWriter w;
    // Type tool version 1, then six big-endian doubles for the transform.
    w.U16(1);
    for (std::uint64_t v : {0x3FF0000000000000ull, 0ull, 0ull, 0x3FF0000000000000ull, 0x4010000000000000ull,
                            0x403E000000000000ull}) {
        w.U64(v);  // the transform, as doubles: 1 0 0 1 4 30
    }
    // Text version 50 and its descriptor, whose one item is the key "Txt " of type TEXT.
    w.U16(50);
    DescriptorHead(w, "TxLr", 1);
    w.U32(0).Append(std::string("Txt TEXT"));
    Utf16(w, text);
    // Warp version 1 with an empty descriptor. The four bound values 4, 30, 44, 36 match the Album
    // title layer's rectangle (left 4, top 30, width 40, height 6).
    w.U16(1);
    DescriptorHead(w, "warp", 0);
    w.U32(4).U32(30).U32(44).U32(36);
    return TaggedBlock("TySh", w.Data());
}

// Layer effects with their master switch on and no effect of their own.
Bytes Effects() {
    BeWriter w;
    // Effects version 0 and a descriptor whose single item is the boolean masterFXSwitch set to 1.
    w.U32(0);
    DescriptorHead(w, "null", 1);
    w.U32(14).Append(std::string("masterFXSwitchbool")).U8(1);
    return TaggedBlock("lfx2", w.Data());
}

TestPsd Canvas(const Shape& shape, std::vector<TestLayer> layers) {
    TestPsd psd;
    psd.version = shape.version;
    psd.mode = shape.mode;
    psd.depth = shape.depth;
    // One channel per colour plus transparency: 4 for RGB and 5 for CMYK.
    psd.channels = static_cast<std::uint16_t>(shape.colourIds().size() + 1);
    psd.columns = kWidth;
    psd.rows = kHeight;
    psd.layersInLr16 = shape.inLr16;
    // 72.5 dpi: a resolution that a whole rewrite would round.
    psd.resources = Resource(1005, "", ResolutionData(72 * 65536 + 32768, 72 * 65536 + 32768));
    // Every merged channel is filled with 99, a byte no layer's channels use.
    std::vector<std::vector<Bytes>> planes(psd.channels, Plane(shape, kWidth, kHeight, 99));
    // Version 2 is PSB, whose PackBits row counts take 4 bytes.
    psd.merged = PackBitsComposite(planes, shape.version == 2);
    psd.layers = std::move(layers);
    return psd;
}

DesignerTemplate Groups() {
    const Shape rgb;
    // From bottom to top: background, a group's end divider, a frame inside the group, the closed
    // group folder, and a frame outside it. Only the two frames are expected: stored 200 tagged
    // 252, and stored 201 tagged 249.
    std::vector<TestLayer> layers{Pixels(rgb, 0, 0, kHeight, kWidth, 255, "Background"),
                                  Section(rgb, 3, 254, 0, "</Layer group>"),
                                  Frame(rgb, 2, 2, 10, 20, 200, "Landscape in group"),
                                  Section(rgb, 2, 253, 0x02, "Hidden frames"),
                                  Frame(rgb, 14, 30, 16, 8, 201, "Portrait")};
    // This frame's tagged blocks become a Unicode name that differs from its plain record name.
    layers[2].taggedBlocks = UnicodeNameBlock(u"Fotografie \u0444\u043e\u0442\u043e");
    return {"groups.psd", BuildPsd(Canvas(rgb, layers)), {{200, 252}, {201, 249}}};
}

DesignerTemplate TypeAndEffects() {
    const Shape rgb;
    std::vector<TestLayer> layers{Pixels(rgb, 0, 0, kHeight, kWidth, 250, "Background"),
                                  Pixels(rgb, 30, 4, 6, 40, 230, "Album title"),
                                  Frame(rgb, 2, 2, 12, 12, 202, "Square with shadow"),
                                  Frame(rgb, 2, 30, 10, 6, 247, "Exempt")};
    // The title layer gets a type block and a Unicode name, and the square frame gets effects. The
    // last frame is exempt and keeps 247 after tagging.
    layers[1].taggedBlocks = TypeTool(u"Album title") + UnicodeNameBlock(u"Album title");
    layers[2].taggedBlocks = Effects();
    return {"type_effects.psd", BuildPsd(Canvas(rgb, layers)), {{202, 252}, {247, 247}}};
}

struct FrameSpec {
    int top, left, h, w;
    BuiltFrame opacity;
    std::string name;
};

// A background and frames, nothing else: for the shapes of file.
DesignerTemplate Page(const std::string& name, const Shape& shape, std::uint8_t backgroundOpacity,
                      const std::vector<FrameSpec>& frames) {
    // backgroundOpacity gives each page's background a byte of its own.
    std::vector<TestLayer> layers{Pixels(shape, 0, 0, kHeight, kWidth, backgroundOpacity, "Background")};
    DesignerTemplate page{name, {}, {}};
    for (const FrameSpec& f : frames) {
        layers.push_back(Frame(shape, f.top, f.left, f.h, f.w, f.opacity.storedOpacity, f.name));
        // The expected frames follow the layer order, bottom to top.
        page.frames.push_back(f.opacity);
    }
    page.bytes = BuildPsd(Canvas(shape, layers));
    return page;
}

}  // namespace

std::vector<DesignerTemplate> DesignerTemplates() {
    // Four further shapes: 16-bit RGB in Lr16, 8-bit CMYK, 8-bit PSB and 16-bit PSB in Lr16. The
    // rgb16 frame "Already tagged" is stored at 249 and must end at 252.
    return {Groups(), TypeAndEffects(),
            Page("rgb16.psd", Shape{1, 3, 16, true}, 251,
                 {{4, 4, 20, 10, {203, 249}, "Portrait"}, {4, 20, 10, 30, {249, 252}, "Already tagged"}}),
            Page("cmyk.psd", Shape{1, 4, 8, false}, 255, {{5, 5, 10, 25, {204, 252}, "Landscape"}}),
            Page("large.psb", Shape{2, 3, 8, false}, 255,
                 {{1, 1, 10, 25, {205, 252}, "Landscape"}, {12, 40, 20, 10, {206, 249}, "Portrait"}}),
            Page("large16.psb", Shape{2, 3, 16, true}, 240, {{2, 2, 30, 12, {207, 249}, "Portrait"}})};
}

}  // namespace pfg::test
