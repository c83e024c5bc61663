/*
 * Reads the fixed-size header from raw bytes and decides whether the reader takes the file.
 * ParsePsdHeader turns the big-endian fields into a TPSDHeader and IsAcceptablePsdHeader checks
 * it; both PsdProbe overloads feed it, the span one directly, the stream one after reading the
 * header bytes and seeking back.
 */
#include "psd/psd_header.h"

#include <algorithm>

#include "io/input_stream.h"
#include "psd/psd_pixel_mapping.h"

namespace pfg {
namespace {

std::uint16_t Be16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
std::uint32_t Be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

TPSDHeader ParsePsdHeader(std::span<const std::uint8_t, kPsdHeaderBytes> bytes) {
    TPSDHeader h;
    std::copy_n(bytes.begin(), 4, h.Signature.begin());
    h.Version = Be16(&bytes[4]);
    // Bytes 6 to 11 are not read; the channel count starts at byte 12.
    h.Channels = Be16(&bytes[12]);
    h.Rows = Be32(&bytes[14]);
    h.Columns = Be32(&bytes[18]);
    h.Depth = Be16(&bytes[22]);
    h.Mode = Be16(&bytes[24]);
    return h;
}

bool IsAcceptablePsdHeader(const TPSDHeader& h) {
    const bool signature = h.Signature == std::array<char, 4>{'8', 'B', 'P', 'S'};
    return signature && (h.Version == 1 || h.Version == 2) && h.Channels >= 1 && h.Channels <= kPsdMaxChannels &&
           h.Rows >= 1 && h.Columns >= 1 && PsdMapPixels(h.Depth, h.Mode).has_value();
}

bool PsdProbe(std::span<const std::uint8_t> head) {
    if (head.size() < kPsdHeaderBytes) return false;
    return IsAcceptablePsdHeader(ParsePsdHeader(head.first<kPsdHeaderBytes>()));
}

bool PsdProbe(InputStream& stream) {
    const std::uint64_t start = stream.Position();
    std::array<std::uint8_t, kPsdHeaderBytes> bytes{};
    bool ok = false;
    try {
        // A short read fails the probe, and any exception from Read is swallowed after the start
        // position is restored.
        ok = stream.Read(bytes) == bytes.size() && PsdProbe(std::span<const std::uint8_t>(bytes));
    } catch (...) {
        stream.Seek(start);
        return false;
    }
    stream.Seek(start);
    return ok;
}

}  // namespace pfg
