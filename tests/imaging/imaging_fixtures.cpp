/*
 * Helpers shared by the imaging tests. They stack solid layers and grey masks onto a document,
 * read one pixel back as RGB, and split a JPEG into its marker segments up to the scan. They also
 * encode JPEGs with libjpeg and PNGs with libpng into memory, turning library errors into
 * exceptions, and read or write whole files. Compress holds the libjpeg steps common to both
 * encoders; each caller supplies parameters through a setup callback and the scanlines through a
 * row callback.
 */
#include "imaging_fixtures.h"

#include <png.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <functional>
#include <iterator>
#include <stdexcept>

namespace pfg::test {

// The layer is appended at the top, at index LayersCount. The reference points at the heap object
// the document now owns, and moving the unique_ptr does not move that object.
Layer& AddLayer(LayeredDocument& doc, int x, int y, int w, int h, RgbColor color) {
    auto layer = std::make_unique<Layer>();
    layer->Image = SolidImage(w, h, color);
    layer->PosX = x;
    layer->PosY = y;
    Layer& ref = *layer;
    doc.LayersInsert(doc.LayersCount(), std::move(layer));
    return ref;
}

// A mask is an 8-bit grey image filled with one level, marked IsMask and hidden. It is appended
// right after whatever layer is currently on top.
Layer& AddMask(LayeredDocument& doc, int x, int y, int w, int h, std::uint8_t grey) {
    auto mask = std::make_unique<Layer>();
    mask->Image.Allocate(w, h, PixelFormat::pf8g);
    std::fill(mask->Image.Pixels().begin(), mask->Image.Pixels().end(), grey);
    mask->PosX = x;
    mask->PosY = y;
    mask->IsMask = true;
    mask->Visible = false;
    Layer& ref = *mask;
    doc.LayersInsert(doc.LayersCount(), std::move(mask));
    return ref;
}

LayerImage SolidImage(int width, int height, RgbColor color) {
    LayerImage image(width, height, PixelFormat::pf24RGB);
    image.Fill(color);
    return image;
}

RgbColor PixelAt(const LayerImage& image, int x, int y) {
    // The caller must pass a 24-bit image, with 3 bytes per pixel stored blue, green, red, so the
    // bytes are read in reverse order.
    const std::uint8_t* p = image.Row(y) + 3 * x;
    return RgbColor{p[2], p[1], p[0]};
}

// After the 0xFF 0xD8 start marker, each segment is 0xFF, a marker byte and a big-endian length
// that counts its own 2 bytes, so the payload is length - 2 bytes from pos + 4. For example,
// length 16 at pos 2 gives payload bytes 6 to 19, and the next marker is at 20. The walk stops at
// SOS or when fewer than 4 bytes remain.
std::vector<Segment> ReadSegments(const Bytes& jpeg) {
    std::vector<Segment> segments;
    if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) throw std::runtime_error("no SOI");
    std::size_t pos = 2;
    while (pos + 4 <= jpeg.size()) {
        if (jpeg[pos] != 0xFF) throw std::runtime_error("marker expected at " + std::to_string(pos));
        const int marker = jpeg[pos + 1];
        const std::size_t length = (static_cast<std::size_t>(jpeg[pos + 2]) << 8) | jpeg[pos + 3];
        // A length below 2 would mean a negative payload, and one that runs past the end would
        // read beyond the buffer; either one throws.
        if (length < 2 || pos + 2 + length > jpeg.size()) throw std::runtime_error("bad segment length");
        segments.push_back({marker, Bytes(jpeg.begin() + static_cast<long>(pos + 4),
                                          jpeg.begin() + static_cast<long>(pos + 2 + length))});
        if (marker == 0xDA) break;  // entropy-coded data follows
        pos += 2 + length;
    }
    return segments;
}

namespace {

// Installed as error_exit, this turns a libjpeg error into an exception carrying the library's
// formatted message instead of ending the process.
[[noreturn]] void ThrowJpeg(j_common_ptr cinfo) {
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
    throw std::runtime_error(message);  // fixtures only: libjpeg is built with unwind tables on Debian
}

// The size, component count and input colour space are set before setup runs, because
// jpeg_set_defaults in the callbacks relies on in_color_space. Output goes to a memory buffer that
// libjpeg allocates and grows, and row is called once per scanline from top to bottom.
Bytes Compress(const std::function<void(jpeg_compress_struct&)>& setup, int width, int height, int components,
               J_COLOR_SPACE inSpace, const std::function<const std::uint8_t*(int)>& row) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    err.error_exit = ThrowJpeg;
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = inSpace;
    setup(cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    for (int y = 0; y < height; ++y) {
        // libjpeg's row type is non-const, so the row callback's const pointer is cast to it.
        JSAMPROW r = const_cast<JSAMPROW>(row(y));
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    // libjpeg allocates the buffer, so it is released with free once its bytes have been copied
    // into out.
    free(buffer);
    return out;
}

}  // namespace

// The samples lie row after row, width x components bytes each; for 16 pixels of 3 components, row
// y starts at y x 48.
Bytes EncodeRawJpeg(const RawJpeg& spec) {
    const std::size_t rowBytes = static_cast<std::size_t>(spec.width) * spec.components;
    return Compress(
        [&](jpeg_compress_struct& cinfo) {
            jpeg_set_defaults(&cinfo);
            jpeg_set_colorspace(&cinfo, spec.jpegSpace);
            cinfo.write_Adobe_marker = spec.adobeMarker ? TRUE : FALSE;
            jpeg_set_quality(&cinfo, spec.quality, TRUE);
            if (spec.progressive) jpeg_simple_progression(&cinfo);
        },
        spec.width, spec.height, spec.components, spec.inSpace,
        [&](int y) { return spec.samples.data() + static_cast<std::size_t>(y) * rowBytes; });
}

// The fixed settings are YCbCr with luma sampled at 2 x 2 against chroma at 1 x 1, quality 70, the
// slow integer DCT, no optimised Huffman tables, and a JFIF header of 72 dots per inch; smoothing
// comes from the caller. Each row is converted from the image's blue-green-red order into one
// reused RGB buffer just before it is written.
Bytes ReferencePreviewJpeg(const LayerImage& image, int smoothing) {
    Bytes rgb(static_cast<std::size_t>(image.Width()) * 3);
    return Compress(
        [smoothing](jpeg_compress_struct& cinfo) {
            jpeg_set_defaults(&cinfo);
            jpeg_set_colorspace(&cinfo, JCS_YCbCr);
            cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = 2;
            cinfo.comp_info[1].h_samp_factor = cinfo.comp_info[1].v_samp_factor = 1;
            cinfo.comp_info[2].h_samp_factor = cinfo.comp_info[2].v_samp_factor = 1;
            jpeg_set_quality(&cinfo, 70, TRUE);
            cinfo.smoothing_factor = smoothing;
            cinfo.dct_method = JDCT_ISLOW;
            cinfo.optimize_coding = FALSE;
            cinfo.write_JFIF_header = TRUE;
            cinfo.density_unit = 1;
            cinfo.X_density = 72;
            cinfo.Y_density = 72;
        },
        image.Width(), image.Height(), 3, JCS_RGB,
        [&](int y) {
            for (int x = 0; x < image.Width(); ++x) {
                const RgbColor c = PixelAt(image, x, y);
                rgb[3 * x] = c.red;
                rgb[3 * x + 1] = c.green;
                rgb[3 * x + 2] = c.blue;
            }
            return rgb.data();
        });
}

namespace {

// libpng needs its error callback never to return, and throwing leaves it.
void PngFail(png_structp, png_const_charp message) { throw std::runtime_error(message); }

// Output goes through this write callback, which appends each chunk to the Bytes passed as the io
// pointer.
void PngAppend(png_structp png, png_bytep data, png_size_t count) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

}  // namespace

Bytes EncodeRawPng(const RawPng& spec) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, PngAppend, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(spec.width), static_cast<png_uint_32>(spec.height), spec.bitDepth,
                 spec.colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    for (const RgbColor& c : spec.palette) palette.push_back({c.red, c.green, c.blue});
    // PLTE is written only when palette entries are given. tRNS takes one alpha value per palette
    // entry, and its colour argument is null.
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (!spec.transparency.empty()) {
        png_set_tRNS(png, info, spec.transparency.data(), static_cast<int>(spec.transparency.size()), nullptr);
    }
    png_write_info(png, info);
    // The row length is derived from the total: 8 rows of 12 bytes are 96 bytes, and 96 / 8 = 12.
    const std::size_t rowBytes = spec.rows.size() / static_cast<std::size_t>(spec.height);
    for (int y = 0; y < spec.height; ++y) {
        png_write_row(png, spec.rows.data() + static_cast<std::size_t>(y) * rowBytes);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// If the file cannot be opened, the stream fails and the result is empty instead of an error.
Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace pfg::test
