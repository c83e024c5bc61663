/*
 * Converts between 8-bit RGB and Lab relative to a D50 white, and maps a 3-3-2 bit palette.
 * LabToRgb goes from Lab through XYZ to linear RGB and then gamma-encodes. RgbToLab runs the
 * reverse path through a cached decode table.
 */
#include "document/colour_math.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pfg {
namespace {

constexpr double kWhiteX = 0.96422;  // D50
constexpr double kWhiteY = 1.0;
constexpr double kWhiteZ = 0.82521;
// Below this point the Lab curve is a straight line instead of a cube root; the two meet here.
constexpr double kEpsilon = 216.0 / 24389.0;  // (6/29)^3
constexpr double kKappa = 24389.0 / 27.0;

// Rounds to nearest after clamping, so 254.5 becomes 255.
std::uint8_t ToByte(double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); }

double GammaEncode(double linear) {
    linear = std::clamp(linear, 0.0, 1.0);
    // The sRGB curve: linear below 0.0031308, a 1/2.4 power above it.
    return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
}

const std::array<double, 256>& GammaDecodeTable() {
    // Built once on first call and shared; it is indexed by the channel byte.
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double v = i / 255.0;
            t[static_cast<std::size_t>(i)] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    return table;
}

double LabF(double t) { return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0; }

double LabFInverse(double f) {
    const double cube = f * f * f;
    return cube > kEpsilon ? cube : (116.0 * f - 16.0) / kKappa;
}

}  // namespace

RgbColor LabToRgb(std::uint8_t lightness, std::int8_t a, std::int8_t b) {
    // The byte stretches over L 0..100: 255 gives 100, and 128 gives about 50.2.
    const double l = lightness * 100.0 / 255.0;
    const double fy = (l + 16.0) / 116.0;
    const double fx = fy + a / 500.0;
    const double fz = fy - b / 200.0;
    const double x = kWhiteX * LabFInverse(fx);
    // The same inverse as LabFInverse, written on L; kKappa times kEpsilon is 8.
    const double y = kWhiteY * (l > kKappa * kEpsilon ? fy * fy * fy : l / kKappa);
    const double z = kWhiteZ * LabFInverse(fz);
    const double r = 3.1338561 * x - 1.6168667 * y - 0.4906146 * z;
    const double g = -0.9787684 * x + 1.9161415 * y + 0.0334540 * z;
    const double bl = 0.0719453 * x - 0.2289914 * y + 1.4052427 * z;
    return RgbColor{ToByte(GammaEncode(r) * 255.0), ToByte(GammaEncode(g) * 255.0), ToByte(GammaEncode(bl) * 255.0)};
}

void RgbToLab(RgbColor color, std::uint8_t& lightness, std::int8_t& a, std::int8_t& b) {
    const auto& decode = GammaDecodeTable();
    const double r = decode[color.red];
    const double g = decode[color.green];
    const double bl = decode[color.blue];
    const double x = 0.4360747 * r + 0.3850649 * g + 0.1430804 * bl;
    const double y = 0.2225045 * r + 0.7168786 * g + 0.0606169 * bl;
    const double z = 0.0139322 * r + 0.0971045 * g + 0.7141733 * bl;
    const double fx = LabF(x / kWhiteX);
    const double fy = LabF(y / kWhiteY);
    const double fz = LabF(z / kWhiteZ);
    lightness = ToByte((116.0 * fy - 16.0) * 255.0 / 100.0);
    // Clamped to -128..127 so the signed byte cannot wrap.
    a = static_cast<std::int8_t>(std::lround(std::clamp(500.0 * (fx - fy), -128.0, 127.0)));
    b = static_cast<std::int8_t>(std::lround(std::clamp(200.0 * (fy - fz), -128.0, 127.0)));
}

RgbColor Palette332Entry(int index) {
    // The index holds three bits of red, three of green and two of blue: 182 (101 101 10) gives
    // 182, 182, 170.
    return RgbColor{static_cast<std::uint8_t>(((index >> 5) & 7) * 255 / 7),
                    static_cast<std::uint8_t>(((index >> 2) & 7) * 255 / 7),
                    static_cast<std::uint8_t>((index & 3) * 255 / 3)};
}

std::uint8_t Palette332Index(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    // Rounds to the nearest level: red 200 is 5.49 of 7 and gives 5.
    const int r = (red * 7 + 127) / 255;
    const int g = (green * 7 + 127) / 255;
    const int b = (blue * 3 + 127) / 255;
    return static_cast<std::uint8_t>((r << 5) | (g << 2) | b);
}

}  // namespace pfg
