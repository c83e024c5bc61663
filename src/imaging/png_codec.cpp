/*
 * Decodes PNG bytes into a pf24RGB LayerImage with an optional AlphaChannel, and encodes a
 * LayerImage back to 8-bit PNG bytes, through libpng with memory callbacks instead of files.
 * PngContext holds the input span and read position, or the output vector, together with the last
 * error text. OnPngError fills that text and longjmps to the setjmp placed by CallWithPngJump, and
 * PngGuarded turns the jump into an Error. Decoding reads the header and sets its transforms in
 * one guarded call, checks the pixel cap, and then reads every row in a second guarded call.
 * PngReader and PngWriter release the libpng structures when the function leaves, whether it
 * returns or throws.
 */
#include "imaging/png_codec.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include <png.h>

#include "imaging/pixel_conversion.h"
#include "io/error.h"
#include "io/file_bytes.h"

namespace pfg {
namespace {

// 1 Gpx, as for JPEG: a header that claims more is refused before allocation.
constexpr std::uint64_t kMaxPngPixels = 1ull << 30;

// libpng reports failures through its error function, which must not return;
// we keep its text and jump back to the frame that set the buffer.
struct PngContext {
    // The whole PNG being decoded; position is the offset of the next byte that libpng reads.
    std::span<const std::uint8_t> input;
    std::size_t position = 0;
    // Set only when encoding; WriteToVector appends to it.
    std::vector<std::uint8_t>* output = nullptr;
    // Filled by OnPngError just before the jump, so PngGuarded can read the reason after setjmp
    // returns.
    char message[256] = {};
};

// The text is cut to 255 characters, and a null text gets a fixed message.
void OnPngError(png_structp png, png_const_charp text) {
    auto* context = static_cast<PngContext*>(png_get_error_ptr(png));
    std::snprintf(context->message, sizeof context->message, "%s", text ? text : "unknown libpng error");
    png_longjmp(png, 1);
}

// Warnings are dropped and do not stop decoding or encoding.
void OnPngWarning(png_structp, png_const_charp) {}

void ReadFromSpan(png_structp png, png_bytep out, png_size_t count) {
    auto* context = static_cast<PngContext*>(png_get_io_ptr(png));
    // Compares count with the bytes left instead of adding count to position, so the sum cannot
    // overflow. With 10 bytes left, a request for 16 fails as truncated.
    if (count > context->input.size() - context->position) png_error(png, "file is truncated");
    std::memcpy(out, context->input.data() + context->position, count);
    context->position += count;
}

void WriteToVector(png_structp png, png_bytep data, png_size_t count) {
    auto* context = static_cast<PngContext*>(png_get_io_ptr(png));
    // png_error is called only after the try block ends, so its longjmp does not leave from inside
    // an active C++ exception handler.
    bool grown = true;
    try {
        context->output->insert(context->output->end(), data, data + count);
    } catch (...) {
        grown = false;
    }
    if (!grown) png_error(png, "out of memory");
}

// Output goes into a vector, so there is nothing to flush.
void FlushNothing(png_structp) {}

struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    // info is passed only once it has been created.
    ~PngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

struct PngWriter {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngWriter() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

// Runs body(arg) with libpng's jump buffer set in a frame of its own; false on failure.
template <class Body>
bool CallWithPngJump(png_structp png, Body& body) {
    // A nonzero return means OnPngError has jumped back here, and the message is already in the
    // context.
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    body();
    return true;
}

// Turns a libpng failure into ErrorKind::Format prefixed with sourceName, for example "a.png: file
// is truncated".
template <class Body>
void PngGuarded(png_structp png, const PngContext& context, std::string_view sourceName, Body&& body) {
    if (!CallWithPngJump(png, body)) {
        throw Error(ErrorKind::Format, std::string(sourceName) + ": " + context.message);
    }
}

struct PngHeader {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool alpha = false;
};

// Width is held to INT32_MAX because LayerImage takes int sizes. The product is tested as height >
// maxPixels / width so that it never overflows. With a cap of 2^30, a 40000-pixel-wide image
// passes up to a height of 26843.
void CheckPngLimit(const PngHeader& header, std::string_view sourceName, std::uint64_t maxPixels) {
    const std::uint64_t width = header.width;
    const std::uint64_t height = header.height;
    if (width == 0 || height == 0 || width > INT32_MAX || height > maxPixels / width) {
        throw Error(ErrorKind::Limit, std::string(sourceName) + ": PNG of " + std::to_string(width) + "x" +
                                          std::to_string(height) + " pixels is outside 1 to " +
                                          std::to_string(maxPixels) + " pixels");
    }
}

// Splits blue, green, red, alpha rows into the picture and its transparency plane.
void SplitAlpha(const std::vector<std::uint8_t>& bgra, LayerImage& image) {
    AlphaChannel& alpha = image.Alpha();
    // full stays true only if every alpha byte is 255, so an RGBA PNG that is wholly opaque is
    // marked full.
    bool full = true;
    for (int y = 0; y < image.Height(); ++y) {
        // Rows in bgra are packed Width()*4 bytes apart, the rowBytes that DecodePng sizes the
        // buffer with.
        const std::uint8_t* in = bgra.data() + static_cast<std::size_t>(y) * image.Width() * 4;
        std::uint8_t* rgb = image.Row(y);
        std::uint8_t* a = alpha.Row(y);
        for (int x = 0; x < image.Width(); ++x) {
            // pf24RGB rows hold blue, green, red, the order that png_set_bgr produces, so the
            // three bytes copy as they are.
            std::memcpy(rgb + 3 * x, in + 4 * x, 3);
            a[x] = in[4 * x + 3];
            full = full && a[x] == 255;
        }
    }
    alpha.SetFull(full);
}

}  // namespace

LayerImage DecodePng(std::span<const std::uint8_t> data, std::string_view sourceName) {
    // Uses the default 1 Gpx cap.
    return DecodePng(data, sourceName, kMaxPngPixels);
}

LayerImage DecodePng(std::span<const std::uint8_t> data, std::string_view sourceName, std::uint64_t maxPixels) {
    PngContext context;
    context.input = data;
    PngReader reader;
    // The same context serves as both the error pointer and the I/O pointer, so OnPngError and
    // ReadFromSpan share one message and one position.
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, OnPngError, OnPngWarning);
    if (!reader.png || !(reader.info = png_create_info_struct(reader.png))) {
        throw Error(ErrorKind::Internal, std::string(sourceName) + ": cannot start the PNG decoder");
    }
    png_set_read_fn(reader.png, &context, ReadFromSpan);
    PngHeader header;
    PngGuarded(reader.png, context, sourceName, [&] {
        png_read_info(reader.png, reader.info);
        header.width = png_get_image_width(reader.png, reader.info);
        header.height = png_get_image_height(reader.png, reader.info);
        const int colourType = png_get_color_type(reader.png, reader.info);
        // A tRNS chunk counts as alpha because png_set_expand turns it into an alpha channel.
        header.alpha = (colourType & PNG_COLOR_MASK_ALPHA) || png_get_valid(reader.png, reader.info, PNG_INFO_tRNS);
        png_set_expand(reader.png);  // palette to RGB, low-bit grey to 8, tRNS to alpha
        png_set_strip_16(reader.png);
        png_set_gray_to_rgb(reader.png);
        png_set_bgr(reader.png);
        if (!header.alpha) png_set_strip_alpha(reader.png);
        // Lets png_read_image undo Adam7 interlacing in its passes over the full array of row
        // pointers.
        png_set_interlace_handling(reader.png);
        png_read_update_info(reader.png, reader.info);
    });
    // The cap is checked after the header but before the image or any row buffer is allocated. A
    // caller's maxPixels can only lower the 1 Gpx ceiling, and the ceiling also keeps the height
    // within int.
    CheckPngLimit(header, sourceName, std::min(maxPixels, kMaxPngPixels));
    LayerImage image(static_cast<int>(header.width), static_cast<int>(header.height), PixelFormat::pf24RGB);
    const std::size_t rowBytes = static_cast<std::size_t>(header.width) * (header.alpha ? 4 : 3);
    // Guards the transform set: if libpng's row size differed from the 3 or 4 bytes per pixel
    // assumed here, png_read_image would overrun the buffers.
    if (png_get_rowbytes(reader.png, reader.info) != rowBytes) {
        throw Error(ErrorKind::Internal, std::string(sourceName) + ": PNG rows of " +
                                             std::to_string(png_get_rowbytes(reader.png, reader.info)) +
                                             " bytes where " + std::to_string(rowBytes) + " were expected");
    }
    // Without alpha, the decoder writes straight into the image rows and this buffer stays empty.
    // With alpha, it holds 4-byte pixels that SplitAlpha separates afterwards.
    std::vector<std::uint8_t> bgra(header.alpha ? rowBytes * header.height : 0);
    std::vector<png_bytep> rows(header.height);
    for (png_uint_32 y = 0; y < header.height; ++y) {
        rows[y] = header.alpha ? bgra.data() + y * rowBytes : image.Row(static_cast<int>(y));
    }
    PngGuarded(reader.png, context, sourceName, [&] { png_read_image(reader.png, rows.data()); });
    if (header.alpha) SplitAlpha(bgra, image);
    return image;
}

std::vector<std::uint8_t> EncodePng(const LayerImage& image) {
    constexpr std::string_view kName = "PNG encoder";
    if (image.IsEmpty()) throw Error(ErrorKind::Format, "cannot encode an empty picture as PNG");
    // Every grey format, including 1-bit and 16-bit, is written as 8-bit grey; any other format
    // goes through pf24RGB.
    const bool grey = image.Format() == PixelFormat::pf1g || image.Format() == PixelFormat::pf8g ||
                      image.Format() == PixelFormat::pf16g;
    const PixelFormat target = grey ? PixelFormat::pf8g : PixelFormat::pf24RGB;
    std::optional<LayerImage> converted;
    // A copy is made only when the format differs, so a pf8g or pf24RGB image is read where it is.
    if (image.Format() != target) converted = ConvertedCopy(image, target);
    const LayerImage& source = converted ? *converted : image;
    const AlphaChannel* alpha = source.AlphaOrNull();
    // Alpha is always the last byte of a pixel: RGB with alpha gives 4 channels, and grey without
    // alpha gives 1.
    const int channels = (grey ? 1 : 3) + (alpha ? 1 : 0);
    const std::size_t rowBytes = static_cast<std::size_t>(source.Width()) * channels;
    std::vector<std::uint8_t> packed(rowBytes * static_cast<std::size_t>(source.Height()));
    std::vector<png_bytep> rows(static_cast<std::size_t>(source.Height()));
    for (int y = 0; y < source.Height(); ++y) {
        std::uint8_t* out = packed.data() + static_cast<std::size_t>(y) * rowBytes;
        rows[static_cast<std::size_t>(y)] = out;
        const std::uint8_t* in = source.Row(y);
        for (int x = 0; x < source.Width(); ++x) {
            std::uint8_t* p = out + static_cast<std::size_t>(x) * channels;
            if (grey) {
                p[0] = in[x];
            } else {
                // pf24RGB rows hold blue, green, red, while PNG wants red first, so source bytes
                // 2, 1, 0 become output bytes 0, 1, 2.
                p[0] = in[3 * x + 2];
                p[1] = in[3 * x + 1];
                p[2] = in[3 * x];
            }
            if (alpha) p[channels - 1] = alpha->Row(y)[x];
        }
    }
    std::vector<std::uint8_t> out;
    PngContext context;
    context.output = &out;
    PngWriter writer;
    writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, OnPngError, OnPngWarning);
    if (!writer.png || !(writer.info = png_create_info_struct(writer.png))) {
        throw Error(ErrorKind::Internal, "cannot start the PNG encoder");
    }
    png_set_write_fn(writer.png, &context, WriteToVector, FlushNothing);
    const int colourType = grey ? (alpha ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_GRAY)
                                : (alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB);
    // Header, rows and end run in one guarded call, so a failure anywhere, including running out
    // of memory in WriteToVector, throws ErrorKind::Format naming the PNG encoder.
    PngGuarded(writer.png, context, kName, [&] {
        png_set_IHDR(writer.png, writer.info, static_cast<png_uint_32>(source.Width()),
                     static_cast<png_uint_32>(source.Height()), 8, colourType, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(writer.png, writer.info);
        png_write_image(writer.png, rows.data());
        png_write_end(writer.png, nullptr);
    });
    return out;
}

void WritePng(const LayerImage& image, const std::filesystem::path& file) {
    // The whole PNG is encoded in memory before the file is touched, so an encoding error never
    // reaches WriteFileReplacing.
    WriteFileReplacing(file, EncodePng(image));
}

}  // namespace pfg
