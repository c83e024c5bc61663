/*
 * Loads a picture file through a table of formats, optionally resized to a size a caller's
 * callback chooses. The bytes are read once, with a size cap, and the format whose extensions
 * include the file's lower-cased extension is tried first. If that decoder raises an Error, the
 * table is searched by content probe for a different format, which is tried once.
 * LoadPictureFitted wraps the fit callback so that an error from it ends the load instead of
 * starting that second try. Formats with a fitted decoder use it; others are decoded whole and
 * then resampled.
 */
#include "imaging/picture_loader.h"

#include <algorithm>
#include <array>
#include <functional>
#include <cctype>
#include <optional>

#include "imaging/jpeg_codec.h"
#include "imaging/png_codec.h"
#include "io/error.h"
#include "io/file_bytes.h"

namespace pfg {
namespace {

// 2 GiB: no sample photo comes near it, and a larger file would only be a
// decompression of the allocator's patience.
constexpr std::uint64_t kMaxPictureFileBytes = 2ull << 30;

// Data shorter than the magic never matches.
bool StartsWith(std::span<const std::uint8_t> head, std::initializer_list<std::uint8_t> magic) {
    return head.size() >= magic.size() && std::equal(magic.begin(), magic.end(), head.begin());
}

bool ProbeJpeg(std::span<const std::uint8_t> head) { return StartsWith(head, {0xFF, 0xD8, 0xFF}); }

bool ProbePng(std::span<const std::uint8_t> head) { return StartsWith(head, {0x89, 0x50, 0x4E, 0x47}); }

std::string LowerExtension(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    // Characters go through unsigned char, as tolower requires; the extension keeps its dot, as
    // the table's entries do.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

// The first format in table order that lists the extension wins.
const PictureFormat* ByExtension(std::span<const PictureFormat> formats, const std::string& ext) {
    for (const PictureFormat& format : formats) {
        if (std::find(format.extensions.begin(), format.extensions.end(), ext) != format.extensions.end()) {
            return &format;
        }
    }
    return nullptr;
}

const PictureFormat* ByContent(std::span<const PictureFormat> formats, std::span<const std::uint8_t> data) {
    for (const PictureFormat& format : formats) {
        // Formats without a probe are never picked by content.
        if (format.probe && format.probe(data)) return &format;
    }
    return nullptr;
}

}  // namespace

std::span<const PictureFormat> DefaultPictureFormats() {
    // Built once on first call, so the returned span stays valid for the rest of the program; PNG
    // leaves decodeFitted null.
    static const std::array<PictureFormat, 2> formats{
        PictureFormat{"JPEG", {".jpg", ".jpeg", ".jpe"}, ProbeJpeg, DecodeJpeg, DecodeJpegFitted},
        PictureFormat{"PNG", {".png"}, ProbePng, DecodePng},
    };
    return formats;
}

namespace {

using Decoder = std::function<LayerImage(const PictureFormat&, std::span<const std::uint8_t>, const std::string&)>;

// By extension first; when that decoder fails, once more by content.
LayerImage LoadWith(const std::filesystem::path& file, std::span<const PictureFormat> formats, const Decoder& decode,
                    const bool& fitFailed) {
    // The same bytes serve both tries.
    const std::vector<std::uint8_t> data = ReadFileBytes(file, kMaxPictureFileBytes);
    const std::string name = DisplayPath(file);
    const PictureFormat* byExtension = ByExtension(formats, LowerExtension(file));
    std::optional<Error> firstFailure;
    if (byExtension) {
        try {
            return decode(*byExtension, data, name);
        } catch (const Error& e) {
            // fitFailed is read by reference, so it reflects a fit error raised during this very
            // decode.
            if (fitFailed) throw;
            firstFailure = e;
        }
    }
    // A photo saved under the wrong extension still loads: the content decides
    // once more. The same decoder is not asked twice.
    const PictureFormat* byContent = ByContent(formats, data);
    // An error from this second decoder propagates as it is.
    if (byContent && byContent != byExtension) return decode(*byContent, data, name);
    // With no other format to try, the first decoder's error is raised rather than the generic
    // one.
    if (firstFailure) throw *firstFailure;
    throw Error(ErrorKind::Unsupported, name + ": not a picture format that can be loaded (extension \"" +
                                            LowerExtension(file) + "\", content not recognised)");
}

}  // namespace

LayerImage LoadPicture(const std::filesystem::path& file, std::span<const PictureFormat> formats) {
    // Stays false, so every decoding Error leads to the content retry.
    const bool never = false;
    return LoadWith(
        file, formats,
        [](const PictureFormat& format, std::span<const std::uint8_t> data, const std::string& name) {
            return format.decode(data, name);
        },
        never);
}

LayerImage LoadPictureFitted(const std::filesystem::path& file, std::span<const PictureFormat> formats,
                             const FitSize& fit, ResampleFilter filter) {
    bool fitFailed = false;
    // Any exception from fit sets fitFailed before it is rethrown, which tells LoadWith not to
    // retry.
    const FitSize guardedFit = [&](int w, int h) {
        try {
            return fit(w, h);
        } catch (...) {
            fitFailed = true;
            throw;
        }
    };
    const auto decode = [&](const PictureFormat& format, std::span<const std::uint8_t> data, const std::string& name) {
        if (format.decodeFitted) return format.decodeFitted(data, name, guardedFit, filter);
        LayerImage image = format.decode(data, name);
        // An empty picture skips fit and resampling.
        if (image.IsEmpty()) return image;
        const auto [w, h] = guardedFit(image.Width(), image.Height());
        ResampleImage(image, w, h, filter);
        return image;
    };
    return LoadWith(file, formats, decode, fitFailed);
}

}  // namespace pfg
