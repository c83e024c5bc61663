#include "imaging/jpeg_codec.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "document/colour_math.h"
#include "imaging/jpeg_decode_scale.h"
#include "imaging/jpeg_error_guard.h"
#include "imaging/jpeg_metadata_segments.h"
#include "imaging/pixel_conversion.h"
#include "imaging/resample.h"
#include "imaging/resample_weights.h"
#include "imaging/smoothed_ycc_420.h"
#include "io/error.h"

namespace pfg {
namespace {

// 1 Gpx: a real photo stays far below; a header that claims more is refused
// before three bytes per claimed pixel are asked of the allocator.
constexpr std::uint64_t kMaxJpegPixels = 1ull << 30;

struct Decompressor {
    JpegErrorManager errors;
    jpeg_decompress_struct cinfo{};
    bool created = false;
    Decompressor() { cinfo.err = InstallJpegErrorManager(errors); }
    ~Decompressor() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
};

struct Compressor {
    JpegErrorManager errors;
    jpeg_compress_struct cinfo{};
    bool created = false;
    Compressor() { cinfo.err = InstallJpegErrorManager(errors); }
    ~Compressor() {
        if (created) jpeg_destroy_compress(&cinfo);
    }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;
};

J_COLOR_SPACE OutputSpaceFor(const jpeg_decompress_struct& cinfo, std::string_view sourceName) {
    switch (cinfo.jpeg_color_space) {
        case JCS_GRAYSCALE: return JCS_GRAYSCALE;
        case JCS_RGB:
        case JCS_YCbCr: return JCS_EXT_BGR;  // straight into pf24RGB's blue, green, red
        case JCS_CMYK:
        case JCS_YCCK: return JCS_CMYK;
        default:
            throw Error(ErrorKind::Unsupported,
                        std::string(sourceName) + ": JPEG colour space " + std::to_string(cinfo.jpeg_color_space) +
                            " with " + std::to_string(cinfo.num_components) + " components is not supported");
    }
}

void GreyToBgr(const std::uint8_t* grey, int width, std::uint8_t* bgr) {
    for (int x = 0; x < width; ++x) bgr[3 * x] = bgr[3 * x + 1] = bgr[3 * x + 2] = grey[x];
}

// Adobe writes CMYK (and YCCK) JPEGs inverted, 255 meaning no ink, which is the
// form a PSD stores; other writers store the ink itself.
void CmykToBgr(const std::uint8_t* cmyk, int width, bool inverted, std::uint8_t* bgr) {
    for (int x = 0; x < width; ++x) {
        std::uint8_t p[4];
        for (int c = 0; c < 4; ++c)
            p[c] = inverted ? cmyk[4 * x + c] : static_cast<std::uint8_t>(255 - cmyk[4 * x + c]);
        bgr[3 * x] = ScaleByBlack(p[2], p[3]);
        bgr[3 * x + 1] = ScaleByBlack(p[1], p[3]);
        bgr[3 * x + 2] = ScaleByBlack(p[0], p[3]);
    }
}

void CheckPixelLimit(const jpeg_decompress_struct& cinfo, std::string_view sourceName, std::uint64_t maxPixels) {
    const std::uint64_t width = cinfo.image_width;
    const std::uint64_t height = cinfo.image_height;
    if (width == 0 || height == 0 || height > maxPixels / width) {
        throw Error(ErrorKind::Limit, std::string(sourceName) + ": JPEG of " + std::to_string(width) + "x" +
                                          std::to_string(height) + " pixels is outside 1 to " +
                                          std::to_string(maxPixels) + " pixels");
    }
}

// Collects the encoder's output in a vector that grows as libjpeg fills it.
struct VectorDestination {
    jpeg_destination_mgr pub{};
    std::vector<std::uint8_t>* out = nullptr;
};

void InitDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<VectorDestination*>(cinfo->dest);
    dest->pub.next_output_byte = dest->out->data();
    dest->pub.free_in_buffer = dest->out->size();
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<VectorDestination*>(cinfo->dest);
    const std::size_t used = dest->out->size();
    bool grown = true;
    try {
        dest->out->resize(used * 2);
    } catch (...) {
        grown = false;
    }
    // Outside the try block: the error exit jumps and must leave no C++ frame behind.
    if (!grown) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
    dest->pub.next_output_byte = dest->out->data() + used;
    dest->pub.free_in_buffer = dest->out->size() - used;
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<VectorDestination*>(cinfo->dest);
    dest->out->resize(dest->out->size() - dest->pub.free_in_buffer);
}

void ApplyEncodeSettings(jpeg_compress_struct& cinfo, const JpegEncodeOptions& options) {
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, JCS_YCbCr);
    if (options.previewSampling) {
        cinfo.comp_info[0].h_samp_factor = 2;
        cinfo.comp_info[0].v_samp_factor = 2;
        for (int c = 1; c < 3; ++c) {
            cinfo.comp_info[c].h_samp_factor = 1;
            cinfo.comp_info[c].v_samp_factor = 1;
        }
    }
    jpeg_set_quality(&cinfo, std::clamp(options.quality, 1, 100), TRUE);
    cinfo.smoothing_factor = std::clamp(options.smoothing, 0, 100);
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.optimize_coding = FALSE;
    cinfo.write_JFIF_header = TRUE;
    if (options.writeJfifDensity) {
        cinfo.density_unit = 1;  // dots per inch
        cinfo.X_density = static_cast<UINT16>(std::clamp(options.dpiX, 1, 65535));
        cinfo.Y_density = static_cast<UINT16>(std::clamp(options.dpiY, 1, 65535));
    }
}

// Asks for the picture at eighths/8 of its size; output_width and
// output_height then hold the size the rows come out at.
void ScaleDecoding(Decompressor& d, std::string_view sourceName, int eighths) {
    d.cinfo.scale_num = static_cast<unsigned int>(eighths);
    d.cinfo.scale_denom = 8;
    JpegGuarded(d.errors, sourceName, [&] { jpeg_calc_output_dimensions(&d.cinfo); });
}

void StartDecoding(Decompressor& d, std::span<const std::uint8_t> data, std::string_view sourceName,
                   std::uint64_t maxPixels) {
    JpegGuarded(d.errors, sourceName, [&] { jpeg_create_decompress(&d.cinfo); });
    d.created = true;
    JpegGuarded(d.errors, sourceName, [&] {
        jpeg_mem_src(&d.cinfo, data.data(), static_cast<unsigned long>(data.size()));
        jpeg_read_header(&d.cinfo, TRUE);
    });
    d.cinfo.out_color_space = OutputSpaceFor(d.cinfo, sourceName);
    CheckPixelLimit(d.cinfo, sourceName, std::min(maxPixels, kMaxJpegPixels));
    ScaleDecoding(d, sourceName, 8);
}

void CheckFittedSize(int width, int height) {
    if (width < 1 || height < 1) {
        throw Error(ErrorKind::Limit, "cannot resample to " + std::to_string(width) + "x" + std::to_string(height) +
                                          " pixels: both sides must be at least 1");
    }
}

// Decodes every scanline, top to bottom, as blue, green, red into bgrRow(y),
// then runs rowDone(y). A BGR decode lands in bgrRow(y) itself, with no copy.
void ReadRows(Decompressor& d, std::string_view sourceName, const std::function<std::uint8_t*(int)>& bgrRow,
              const std::function<void(int)>& rowDone) {
    const int width = static_cast<int>(d.cinfo.output_width);
    const bool direct = d.cinfo.out_color_space == JCS_EXT_BGR;
    const int components = d.cinfo.out_color_space == JCS_CMYK ? 4 : 1;
    std::vector<std::uint8_t> scratch(direct ? 0 : static_cast<std::size_t>(width) * components);
    JpegGuarded(d.errors, sourceName, [&] { jpeg_start_decompress(&d.cinfo); });
    const bool inverted = d.cinfo.saw_Adobe_marker;
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
        const int y = static_cast<int>(d.cinfo.output_scanline);
        std::uint8_t* bgr = bgrRow(y);
        JSAMPROW row = direct ? bgr : scratch.data();
        JpegGuarded(d.errors, sourceName, [&] { jpeg_read_scanlines(&d.cinfo, &row, 1); });
        if (!direct && components == 1) GreyToBgr(scratch.data(), width, bgr);
        if (!direct && components == 4) CmykToBgr(scratch.data(), width, inverted, bgr);
        if (rowDone) rowDone(y);
    }
    // jpeg_finish_decompress is left out on purpose: it only reads up to the EOI
    // marker, and a photo whose pixels are all there is good without it.
}

LayerImage DecodeScaled(Decompressor& d, std::string_view sourceName, int eighths) {
    ScaleDecoding(d, sourceName, eighths);
    LayerImage image(static_cast<int>(d.cinfo.output_width), static_cast<int>(d.cinfo.output_height),
                     PixelFormat::pf24RGB);
    ReadRows(d, sourceName, [&image](int y) { return image.Row(y); }, nullptr);
    return image;
}

}  // namespace

LayerImage DecodeJpeg(std::span<const std::uint8_t> data, std::string_view sourceName) {
    return DecodeJpeg(data, sourceName, kMaxJpegPixels);
}

LayerImage DecodeJpeg(std::span<const std::uint8_t> data, std::string_view sourceName, std::uint64_t maxPixels) {
    Decompressor d;
    StartDecoding(d, data, sourceName, maxPixels);
    return DecodeScaled(d, sourceName, 8);
}

namespace {

// The nearest-neighbour resize of the decoded rows to width x height, made as
// they come: only one scanline is ever in memory.
LayerImage DecodeNearest(Decompressor& d, std::string_view sourceName, int eighths, int width, int height) {
    ScaleDecoding(d, sourceName, eighths);
    const int sourceWidth = static_cast<int>(d.cinfo.output_width);
    const int sourceHeight = static_cast<int>(d.cinfo.output_height);
    LayerImage image(width, height, PixelFormat::pf24RGB);
    std::vector<std::size_t> offsets;  // of each destination pixel's source pixel in a scanline
    offsets.reserve(static_cast<std::size_t>(width));
    for (int column : NearestSources(sourceWidth, width)) offsets.push_back(3 * static_cast<std::size_t>(column));
    const std::vector<int> rows = NearestSources(sourceHeight, height);
    // One spare byte: pixels are copied four bytes at a time, the fourth
    // overwritten by the next pixel (the last one is copied as three).
    std::vector<std::uint8_t> scanline(static_cast<std::size_t>(sourceWidth) * 3 + 1);
    std::size_t next = 0;  // rows only grow, so each scanline serves a run of them
    ReadRows(
        d, sourceName, [&scanline](int) { return scanline.data(); },
        [&](int y) {
            const std::size_t first = next;
            for (; next < rows.size() && rows[next] == y; ++next) {
                std::uint8_t* out = image.Row(static_cast<int>(next));
                if (next > first) {  // an enlarged picture repeats the row just made
                    std::memcpy(out, image.Row(static_cast<int>(first)), image.RowBytes());
                    continue;
                }
                const std::size_t last = offsets.size() - 1;
                for (std::size_t x = 0; x < last; ++x) std::memcpy(out + 3 * x, scanline.data() + offsets[x], 4);
                std::memcpy(out + 3 * last, scanline.data() + offsets[last], 3);
            }
        });
    return image;
}

}  // namespace

LayerImage DecodeJpegScaled(std::span<const std::uint8_t> data, std::string_view sourceName, int eighths) {
    Decompressor d;
    StartDecoding(d, data, sourceName, kMaxJpegPixels);
    return DecodeScaled(d, sourceName, std::clamp(eighths, 1, 8));
}

LayerImage DecodeJpegFitted(std::span<const std::uint8_t> data, std::string_view sourceName, const FitSize& fit,
                            ResampleFilter filter) {
    Decompressor d;
    StartDecoding(d, data, sourceName, kMaxJpegPixels);
    // The fitted size comes from the picture's own size, so that decoding
    // smaller never moves a placement by a pixel.
    const auto [width, height] = fit(static_cast<int>(d.cinfo.image_width), static_cast<int>(d.cinfo.image_height));
    CheckFittedSize(width, height);
    const int eighths = JpegDecodeEighths(static_cast<int>(d.cinfo.image_width),
                                          static_cast<int>(d.cinfo.image_height), width, height);
    if (filter == ResampleFilter::NearestNeighbour) return DecodeNearest(d, sourceName, eighths, width, height);
    LayerImage image = DecodeScaled(d, sourceName, eighths);
    ResampleImage(image, width, height, filter);
    return image;
}

namespace {

// The picture's rows through SmoothedYcc420, an iMCU row (16 picture rows)
// at a time, each handed over once the rows it reads are drawn.
void WriteSmoothedRows(Compressor& c, const LayerImage& source, const JpegEncodeOptions& options) {
    constexpr std::string_view kName = "JPEG encoder";
    const jpeg_component_info* comp = c.cinfo.comp_info;
    const int lumaCols = static_cast<int>(comp[0].width_in_blocks) * DCTSIZE;
    const int chromaCols = static_cast<int>(comp[1].width_in_blocks) * DCTSIZE;
    SmoothedYcc420 ycc(source.Width(), source.Height(), c.cinfo.smoothing_factor, lumaCols, chromaCols,
                       [&source](int y) { return source.Row(y); });
    constexpr int kLumaRows = 2 * DCTSIZE;
    std::vector<std::uint8_t> luma(static_cast<std::size_t>(lumaCols) * kLumaRows);
    std::vector<std::uint8_t> chroma(static_cast<std::size_t>(chromaCols) * DCTSIZE * 2);
    JSAMPROW rows[kLumaRows + 2 * DCTSIZE];
    for (int r = 0; r < kLumaRows; ++r) rows[r] = luma.data() + static_cast<std::size_t>(r) * lumaCols;
    for (int r = 0; r < 2 * DCTSIZE; ++r) {
        rows[kLumaRows + r] = chroma.data() + static_cast<std::size_t>(r) * chromaCols;
    }
    JSAMPARRAY planes[3] = {rows, rows + kLumaRows, rows + kLumaRows + DCTSIZE};
    for (int k = 0; c.cinfo.next_scanline < c.cinfo.image_height; ++k) {
        if (options.awaitRows) options.awaitRows(ycc.RowsNeeded(k));
        ycc.MakeRows(k, planes[0], planes[1], planes[2]);
        JpegGuarded(c.errors, kName, [&] { jpeg_write_raw_data(&c.cinfo, planes, kLumaRows); });
    }
}

}  // namespace

std::vector<std::uint8_t> EncodeJpeg(const LayerImage& image, const JpegEncodeOptions& options) {
    constexpr std::string_view kName = "JPEG encoder";
    if (image.IsEmpty()) {
        throw Error(ErrorKind::Format, "cannot encode an empty picture (" + std::to_string(image.Width()) + "x" +
                                           std::to_string(image.Height()) + ") as JPEG");
    }
    std::optional<LayerImage> converted;
    if (image.Format() != PixelFormat::pf24RGB) {
        // A copy would read rows still being drawn.
        if (options.awaitRows) {
            throw Error(ErrorKind::Internal, "a picture encoded while it is drawn must be pf24RGB, not " +
                                                 std::string(PixelFormatName(image.Format())));
        }
        converted = ConvertedCopy(image, PixelFormat::pf24RGB);
    }
    const LayerImage& source = converted ? *converted : image;
    const std::vector<JpegSegment> segments =
        options.metadata ? MetadataSegments(*options.metadata) : std::vector<JpegSegment>{};

    std::vector<std::uint8_t> out(std::max<std::size_t>(65536, source.Pixels().size() / 8));
    VectorDestination dest;
    dest.out = &out;
    dest.pub.init_destination = InitDestination;
    dest.pub.empty_output_buffer = EmptyOutputBuffer;
    dest.pub.term_destination = TermDestination;

    Compressor c;
    JpegGuarded(c.errors, kName, [&] { jpeg_create_compress(&c.cinfo); });
    c.created = true;
    c.cinfo.dest = &dest.pub;
    c.cinfo.image_width = static_cast<JDIMENSION>(source.Width());
    c.cinfo.image_height = static_cast<JDIMENSION>(source.Height());
    c.cinfo.input_components = 3;
    // pf24RGB rows go in as they are: libjpeg-turbo reads blue, green, red
    // through the same conversion tables as RGB.
    c.cinfo.in_color_space = JCS_EXT_BGR;
    JpegGuarded(c.errors, kName, [&] {
        ApplyEncodeSettings(c.cinfo, options);
        // A smoothed 4:2:0 picture is converted and smoothed here, to the
        // same samples, and handed over raw.
        c.cinfo.raw_data_in = options.previewSampling && c.cinfo.smoothing_factor > 0 ? TRUE : FALSE;
        jpeg_start_compress(&c.cinfo, TRUE);
    });
    for (const JpegSegment& segment : segments) {
        JpegGuarded(c.errors, kName, [&] {
            jpeg_write_marker(&c.cinfo, segment.marker, segment.data.data(),
                              static_cast<unsigned int>(segment.data.size()));
        });
    }
    if (c.cinfo.raw_data_in) {
        WriteSmoothedRows(c, source, options);
    } else {
        for (int y = 0; y < source.Height(); ++y) {
            if (options.awaitRows) options.awaitRows(y + 1);
            // libjpeg only reads the rows it is given; its API just lacks const.
            JSAMPROW row = const_cast<std::uint8_t*>(source.Row(y));
            JpegGuarded(c.errors, kName, [&] { jpeg_write_scanlines(&c.cinfo, &row, 1); });
        }
    }
    JpegGuarded(c.errors, kName, [&] { jpeg_finish_compress(&c.cinfo); });
    return out;
}

}  // namespace pfg
