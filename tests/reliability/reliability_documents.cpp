/*
 * Builds small layered documents for the reliability tests, saves them as PSD or PSB files and
 * gives byte-file helpers and a layer comparison. AlbumPage and Flat fill every layer through
 * Pattern, so the pixel data is never uniform. SaveAs writes each document with SaveToFilePSD and
 * reads it back, so OurValidFiles returns the exact bytes on disk. SweepLimits sets the damage
 * tests' caps, and SweepAllocationCeiling is derived from them.
 */
#include "reliability_documents.h"

#include <cmath>
#include <fstream>
#include <iterator>

#include "psd/psd_saver.h"

namespace pfg::test {
namespace {

// Each byte is (i/4)*29 + y*7 + seed*61 kept to 8 bits; for example row 1, seed 1, bytes 4 to 7
// all get 29 + 7 + 61 = 97.
void Pattern(LayerImage& image, int seed) {
    for (int y = 0; y < image.Height(); ++y) {
        std::uint8_t* row = image.Row(y);
        // Runs of four and steps between them, so PackBits writes both packet kinds.
        for (std::size_t i = 0; i < image.RowBytes(); ++i) row[i] = static_cast<std::uint8_t>((i / 4) * 29 + y * 7 + seed * 61);
    }
}

// The layer is appended last, and the current layer count is its seed, so no two layers share a
// pattern.
Layer& AddLayer(LayeredDocument& doc, int x, int y, int w, int h, PixelFormat format, const std::string& name) {
    auto layer = std::make_unique<Layer>();
    layer->PosX = x;
    layer->PosY = y;
    layer->Name = name;
    layer->Image.Allocate(w, h, format);
    Pattern(layer->Image, doc.LayersCount());
    // Taken before the unique_ptr is moved into the document; the move hands over ownership and
    // leaves the Layer object where it is.
    Layer& ref = *layer;
    doc.LayersInsert(doc.LayersCount(), std::move(layer));
    return ref;
}

// Uses the layer that a new LayeredDocument already holds, without inserting one.
LayeredDocument Flat(int w, int h, PixelFormat format) {
    LayeredDocument doc;
    doc.Layers(0).Image.Allocate(w, h, format);
    Pattern(doc.Layers(0).Image, 0);
    return doc;
}

ValidFile SaveAs(LayeredDocument doc, const std::filesystem::path& folder, const std::string& name) {
    SaveToFilePSD(doc, folder / name);
    return {name, ReadBytes(folder / name)};
}

}  // namespace

LayeredDocument AlbumPage(int widthPx, int heightPx, PixelFormat format) {
    LayeredDocument doc;
    doc.Layers(0).Image.Allocate(widthPx, heightPx, format);
    Pattern(doc.Layers(0).Image, 0);
    doc.Layers(0).Name = "Background";
    // For 40x30 the photo is 20x15 at (5,3), its mask 18x13 at (6,4), one pixel inside the photo
    // on each side, and the decoration 20x15 at (-3,15), partly off the left edge.
    const int w = widthPx / 2;
    const int h = heightPx / 2;
    Layer& photo = AddLayer(doc, widthPx / 8, heightPx / 8, w, h, format, "Photo");
    // One transparent pixel, so the saved alpha plane is not all one value.
    photo.Image.Alpha().Row(0)[0] = 0;
    AddLayer(doc, widthPx / 8 + 1, heightPx / 8 + 1, w - 2, h - 2, PixelFormat::pf8g, "Photo mask").IsMask = true;
    // UTF-8 for an e with acute accent; the literal is split so that the following 'c' is not read
    // as another hex digit of the escape.
    Layer& deco = AddLayer(doc, -3, heightPx / 2, w, h, format, "D\xC3\xA9" "coration");
    deco.Opacity = 0.5;
    deco.Visible = false;
    doc.Params().DpiX = doc.Params().DpiY = 300;
    return doc;
}

std::vector<ValidFile> OurValidFiles(const std::filesystem::path& folder) {
    std::vector<ValidFile> files;
    // The same page is saved under a .psd name and a .psb name.
    files.push_back(SaveAs(AlbumPage(40, 30), folder, "page.psd"));
    files.push_back(SaveAs(AlbumPage(40, 30), folder, "page.psb"));
    files.push_back(SaveAs(AlbumPage(21, 13, PixelFormat::pf48RGB), folder, "page16.psd"));
    files.push_back(SaveAs(Flat(23, 9, PixelFormat::pf8p), folder, "indexed.psd"));
    files.push_back(SaveAs(Flat(17, 19, PixelFormat::pf8g), folder, "grey.psd"));
    return files;
}

PsdLimits SweepLimits() {
    PsdLimits limits;
    // 32 MiB of decoded pixels.
    limits.maxDecodedBytes = 32ull << 20;
    limits.maxLayerCount = 256;
    limits.maxResourceBytes = 4ull << 20;
    return limits;
}

std::uint64_t SweepAllocationCeiling() {
    // One buffer never exceeds the whole pixel budget; conversions hold a
    // second image of the same budget at most, and the resource cap is below.
    return 2 * SweepLimits().maxDecodedBytes;
}

// If the file cannot be opened, the stream yields nothing and the result is empty.
Bytes ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& file, const Bytes& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::filesystem::path> TemporaryFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // Both tests must pass, so a name like ".tmp" itself also matches.
        if (name.starts_with(".") && name.ends_with(".tmp")) found.push_back(entry.path());
    }
    return found;
}

::testing::AssertionResult SameLayers(const LayeredDocument& a, const LayeredDocument& b) {
    if (a.LayersCount() != b.LayersCount()) {
        return ::testing::AssertionFailure() << a.LayersCount() << " layers against " << b.LayersCount();
    }
    for (int i = 0; i < a.LayersCount(); ++i) {
        const Layer& x = a.Layers(i);
        const Layer& y = b.Layers(i);
        // A mask is stored as its owner's user mask, which has no name,
        // visibility or transparency of its own.
        const bool sameLabel =
            x.IsMask || (x.Visible == y.Visible && x.Name == y.Name && x.Image.HasAlpha() == y.Image.HasAlpha());
        // Opacity only needs to agree within one 8-bit step: 0.5 read back as 128/255 is off by
        // about 0.002.
        const bool same = x.PosX == y.PosX && x.PosY == y.PosY && x.Width() == y.Width() &&
                          x.Height() == y.Height() && x.IsMask == y.IsMask && sameLabel && std::abs(x.Opacity - y.Opacity) < 1.0 / 255 && x.Image.Format() == y.Image.Format() &&
                          x.Image.Pixels() == y.Image.Pixels();
        // Reports only the first layer that differs.
        if (!same) return ::testing::AssertionFailure() << "layer " << i << " ('" << x.Name << "') differs";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace pfg::test
