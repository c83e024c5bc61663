// Writes small, valid seed inputs for the fuzz targets: PSD and PSB files of
// every pixel format the writer handles (layers, masks, offsets, hidden and
// half-transparent layers, metadata), and JPEG and PNG pictures.
// Usage: fuzz_make_seeds CORPUS_DIR   (writes CORPUS_DIR/<target>/...)
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "document/layered_document.h"
#include "imaging/jpeg_codec.h"
#include "imaging/png_codec.h"
#include "io/output_stream.h"
#include "psd/psd_saver.h"

namespace {

using pfg::LayeredDocument;
using pfg::LayerImage;
using pfg::PixelFormat;

// Every byte of a row gets ((i / 4) * 37 + y * 11 + seed * 53) mod 256, so four neighbouring bytes
// share a value. For example, with y = 0 and seed 1, bytes 0–3 are 53 and bytes 4–7 are 90; rows
// differ by 11 and seeds by 53.
void Pattern(LayerImage& image, int seed) {
    for (int y = 0; y < image.Height(); ++y) {
        std::uint8_t* row = image.Row(y);
        for (std::size_t i = 0; i < image.RowBytes(); ++i) {
            // Runs and changes, so PackBits writes both packet kinds.
            row[i] = static_cast<std::uint8_t>(((i / 4) * 37 + y * 11 + seed * 53) & 0xFF);
        }
    }
}

// Appends a layer of the given size and format at (x, y), fills it with the seed's pattern and
// names it after its index, for example "layer 2"; callers rename some layers afterwards.
pfg::Layer& Add(LayeredDocument& doc, int x, int y, int w, int h, PixelFormat format, int seed) {
    const int index = doc.LayersAdd();
    pfg::Layer& layer = doc.Layers(index);
    layer.Image.Allocate(w, h, format);
    Pattern(layer.Image, seed);
    layer.PosX = x;
    layer.PosY = y;
    layer.Name = "layer " + std::to_string(index);
    return layer;
}

// The document's first layer and the document itself get the same size, so that layer covers the
// whole canvas unless it is moved later.
void Base(LayeredDocument& doc, int w, int h, PixelFormat format) {
    doc.Layers(0).Image.Allocate(w, h, format);
    Pattern(doc.Layers(0).Image, 1);
    doc.Params().Width = w;
    doc.Params().Height = h;
}

// Creates the target's subfolder first and writes in binary mode, so the bytes are stored
// unchanged; the temporary stream closes at the end of the statement.
void Write(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
}

// The flag stays set in the document after saving, which is why every call sets it again before
// saving the same document as PSD or PSB.
void SavePsd(LayeredDocument& doc, bool large, const std::filesystem::path& file) {
    doc.Params().PSD_LargeDocumentFormat = large;
    pfg::MemoryOutputStream out;
    pfg::SaveToStreamPSD(doc, out);
    Write(file, out.Data());
}

std::vector<std::pair<std::string, LayeredDocument>> Documents() {
    std::vector<std::pair<std::string, LayeredDocument>> docs;
    // Each of the eight formats gives a single-layer 9 by 7 document named "flat-" plus its label.
    const std::pair<PixelFormat, const char*> formats[] = {
        {PixelFormat::pf24RGB, "rgb"},  {PixelFormat::pf8g, "grey"},    {PixelFormat::pf16g, "grey16"},
        {PixelFormat::pf48RGB, "rgb16"}, {PixelFormat::pf1g, "bitmap"},  {PixelFormat::pfCMYK, "cmyk"},
        {PixelFormat::pfCIELab, "lab"},  {PixelFormat::pf8p, "indexed"}};
    for (const auto& [format, name] : formats) {
        LayeredDocument doc;
        Base(doc, 9, 7, format);
        docs.emplace_back(std::string("flat-") + name, std::move(doc));
    }
    {
        LayeredDocument doc;  // the shape of an album template: photo frame, mask, decoration
        Base(doc, 24, 16, PixelFormat::pf24RGB);
        pfg::Layer& photo = Add(doc, 3, 2, 10, 8, PixelFormat::pf24RGB, 2);
        photo.Name = "Photo 1";
        photo.Opacity = 0.99;
        // Makes the first pixel of the photo layer fully transparent.
        photo.Image.Alpha().Row(0)[0] = 0;
        pfg::Layer& mask = Add(doc, 4, 3, 6, 5, PixelFormat::pf8g, 3);
        mask.IsMask = true;
        pfg::Layer& deco = Add(doc, -2, 10, 8, 9, PixelFormat::pf24RGB, 4);
        deco.Visible = false;
        deco.Opacity = 0.5;
        // The literal is split because a hex escape takes every following hex digit, and "c" is
        // one; joined, \xA9c would be read as a single escape.
        deco.Name = "D\xC3\xA9" "cor";
        doc.Params().DpiX = 300;
        doc.Params().DpiY = 300;
        doc.Params().XMP_Info = "<x:xmpmeta/>";
        docs.emplace_back("template", std::move(doc));
    }
    {
        LayeredDocument doc;  // bottom layer away from the origin: the loader makes up a background
        Base(doc, 5, 5, PixelFormat::pf24RGB);
        doc.Layers(0).PosX = 2;
        doc.Layers(0).PosY = 1;
        // The base sits at (2,1) while this 3 by 3 layer sits at the origin.
        Add(doc, 0, 0, 3, 3, PixelFormat::pf24RGB, 5).Cropped = true;
        docs.emplace_back("offset-base", std::move(doc));
    }
    {
        LayeredDocument doc;
        Base(doc, 12, 6, PixelFormat::pf48RGB);
        Add(doc, 1, 1, 4, 4, PixelFormat::pf48RGB, 6).Opacity = 0.97;
        Add(doc, 2, 2, 3, 3, PixelFormat::pf16g, 7).IsMask = true;
        docs.emplace_back("deep-layers", std::move(doc));
    }
    {
        LayeredDocument doc;  // what drawing reads from a file: blend modes, clipping, folders, mask fields
        Base(doc, 16, 12, PixelFormat::pf24RGB);
        // The same group value is given to two layers below, so both share one folder.
        const pfg::LayerGroup folder{1, "Folder", true, 128, "mul "};
        pfg::Layer& multiply = Add(doc, 2, 2, 8, 6, PixelFormat::pf24RGB, 8);
        // Blend modes are four-character keys, so "mul " keeps its trailing space.
        multiply.BlendMode = "mul ";
        multiply.Groups = {folder};
        pfg::Layer& clipped = Add(doc, 4, 3, 9, 7, PixelFormat::pf24RGB, 9);
        clipped.BlendMode = "scrn";
        clipped.Clipped = true;
        clipped.Groups = {folder};
        pfg::Layer& framed = Add(doc, 6, 1, 8, 9, PixelFormat::pf24RGB, 10);
        framed.Name = "Photo 2";
        framed.Opacity = 0.98;
        pfg::Layer& mask = Add(doc, 7, 2, 5, 6, PixelFormat::pf8g, 11);
        mask.IsMask = true;
        mask.MaskDefaultColor = 255;
        pfg::Layer& hidden = Add(doc, 0, 6, 6, 5, PixelFormat::pf24RGB, 12);
        hidden.BlendMode = "diff";
        pfg::Layer& off = Add(doc, 1, 7, 3, 3, PixelFormat::pf8g, 13);
        off.IsMask = true;
        off.MaskDisabled = true;
        docs.emplace_back("drawing", std::move(doc));
    }
    return docs;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: fuzz_make_seeds CORPUS_DIR\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    // The vector returned by Documents lives for the whole loop; doc is a non-const reference
    // because SavePsd changes its parameters.
    for (auto& [name, doc] : Documents()) {
        for (bool large : {false, true}) {
            const std::string file = name + (large ? ".psb" : ".psd");
            // The same document goes byte for byte into four target folders, as both .psd and
            // .psb.
            SavePsd(doc, large, dir / "psd_load" / file);
            SavePsd(doc, large, dir / "psd_roundtrip" / file);
            SavePsd(doc, large, dir / "psd_draw" / file);
            SavePsd(doc, large, dir / "psd_tag_in_place" / file);
        }
    }
    // The JPEG is written once with default options and once with previewSampling and
    // writeJfifDensity turned on.
    LayerImage photo(17, 11, PixelFormat::pf24RGB);
    Pattern(photo, 9);
    pfg::JpegEncodeOptions jpeg;
    Write(dir / "picture" / "photo.jpg", pfg::EncodeJpeg(photo, jpeg));
    jpeg.previewSampling = true;
    jpeg.writeJfifDensity = true;
    Write(dir / "picture" / "photo-420.jpg", pfg::EncodeJpeg(photo, jpeg));
    Write(dir / "picture" / "photo.png", pfg::EncodePng(photo));
    // The plain PNG is written before this change, so only photo-alpha.png has the alpha value of
    // 10.
    photo.Alpha().Row(3)[4] = 10;
    Write(dir / "picture" / "photo-alpha.png", pfg::EncodePng(photo));
    LayerImage grey(5, 4, PixelFormat::pf8g);
    Pattern(grey, 3);
    Write(dir / "picture" / "grey.png", pfg::EncodePng(grey));
    LayeredDocument small;
    Base(small, 6, 4, PixelFormat::pf24RGB);
    // A PSD among the pictures gives the picture target a layered input as well.
    SavePsd(small, false, dir / "picture" / "small.psd");
    return 0;
}
