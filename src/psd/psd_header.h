#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace pfg {

class InputStream;

constexpr std::size_t kPsdHeaderBytes = 26;

// Colour modes as the header numbers them.
enum PsdMode : std::uint16_t {
    kPsdBitmap = 0,
    kPsdGrayscale = 1,
    kPsdIndexed = 2,
    kPsdRgb = 3,
    kPsdCmyk = 4,
    kPsdMultichannel = 7,
    kPsdDuotone = 8,
    kPsdLab = 9,
};

// The first 26 bytes of a PSD (version 1) or PSB (version 2), in native order.
struct TPSDHeader {
    std::array<char, 4> Signature{};
    std::uint16_t Version = 0;
    std::uint16_t Channels = 0;
    std::uint32_t Rows = 0;
    std::uint32_t Columns = 0;
    std::uint16_t Depth = 0;
    std::uint16_t Mode = 0;

    // PSB widens several length fields from 4 to 8 bytes.
    bool Wide() const { return Version == 2; }
};

TPSDHeader ParsePsdHeader(std::span<const std::uint8_t, kPsdHeaderBytes> bytes);

// Photoshop documents up to 56 channels (the colour channels and 53 alpha
// channels); beyond that we go as far as a layer record may list channels.
constexpr std::uint16_t kPsdMaxChannels = 64;

// The header test: "8BPS", version 1 or 2, 1 to kPsdMaxChannels channels,
// a canvas of at least 1 x 1, and a depth and mode the reader has pixels for (1-bit bitmap; 8-bit grey,
// duotone, multichannel, indexed, RGB, CMYK, Lab; the same at 16 bits but
// indexed). A pairing it has none for used to load as an empty picture and
// report success. Channels beyond the mode's colour channels
// and its transparency are alpha channels, which the reader skips. A count
// below the mode's colour channels is let through as before: the layers hold
// their own channels and load whole. Anything else is not a document this
// reader takes.
bool IsAcceptablePsdHeader(const TPSDHeader& header);

// True when the bytes start with an acceptable header; fewer than 26 bytes never are.
bool PsdProbe(std::span<const std::uint8_t> head);
// The same on a stream's current position, which is restored also when reading fails.
bool PsdProbe(InputStream& stream);

}  // namespace pfg
