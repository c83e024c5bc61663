#include "psd/packbits_encode.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "io/error.h"

namespace pfg {

namespace {

class PackBitsSink {
public:
    explicit PackBitsSink(std::span<std::uint8_t> out) : out_(out) {}
    void Put(std::uint8_t byte) { out_[count_++] = byte; }
    void PutLiterals(std::span<const std::uint8_t> bytes) {
        if (bytes.empty()) return;
        Put(static_cast<std::uint8_t>(bytes.size() - 1));
        std::memcpy(out_.data() + count_, bytes.data(), bytes.size());
        count_ += bytes.size();
    }
    std::size_t Count() const { return count_; }

private:
    std::span<std::uint8_t> out_;
    std::size_t count_ = 0;
};

std::size_t RunLength(std::span<const std::uint8_t> s, std::size_t p) {
    std::size_t r = 1;
    while (p + r < s.size() && s[p + r] == s[p] && r < 128) ++r;
    return r;
}

bool RunOfFourAt(const std::uint8_t* s, std::size_t i) {
    return s[i] == s[i + 1] && s[i] == s[i + 2] && s[i] == s[i + 3];
}

// The high bit of every byte of x that is zero, and no other bit.
std::uint64_t ZeroBytes(std::uint64_t x) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// The first position from p on where four equal bytes start, or n. Eight
// neighbour pairs are compared at once (on little-endian machines, byte j of
// a word is pair j): a run starts where three pairs in a row are equal.
std::size_t FindRun(std::span<const std::uint8_t> source, std::size_t p) {
    const std::size_t n = source.size();
    const std::uint8_t* s = source.data();
    if constexpr (std::endian::native == std::endian::little) {
        while (p + 9 <= n) {
            std::uint64_t a;
            std::uint64_t b;
            std::memcpy(&a, s + p, 8);
            std::memcpy(&b, s + p + 1, 8);
            const std::uint64_t equal = ZeroBytes(a ^ b);
            if (equal == 0) {
                p += 8;
                continue;
            }
            // Pairs j, j + 1 and j + 2 all equal, for j up to 5 (pairs 8 and 9 are not in the word).
            const std::uint64_t starts = equal & (equal >> 8) & (equal >> 16);
            if (starts != 0) return p + static_cast<std::size_t>(std::countr_zero(starts)) / 8;
            p += 6;  // positions p + 6 and p + 7 may still start one
        }
    }
    for (; p + 4 <= n; ++p) {
        if (RunOfFourAt(s, p)) return p;
    }
    return n;
}

}  // namespace

// A literal stretch ends where the next run of four or more equal bytes
// starts; it is cut into packets of 128 from its start, and a run is cut into
// repeats of at most 128. This is the byte-by-byte scan of the format's
// encoder, reached in strides.
std::size_t PsdPackBitsRow(std::span<const std::uint8_t> source, std::span<std::uint8_t> encoded) {
    if (encoded.size() < PackBitsWorstCase(source.size())) {
        throw Error(ErrorKind::Internal, "PackBits buffer of " + std::to_string(encoded.size()) +
                                             " bytes is too small for a row of " + std::to_string(source.size()));
    }
    PackBitsSink sink(encoded);
    std::size_t p = 0;
    while (p < source.size()) {
        const std::size_t run = FindRun(source, p);
        for (std::size_t l = p; l < run; l += 128) {
            sink.PutLiterals(source.subspan(l, std::min<std::size_t>(128, run - l)));
        }
        if (run == source.size()) break;
        const std::size_t r = RunLength(source, run);
        sink.Put(static_cast<std::uint8_t>(1 - static_cast<int>(r)));
        sink.Put(source[run]);
        p = run + r;
    }
    return sink.Count();
}

}  // namespace pfg
