#include "psd/packbits_encode.h"

#include <algorithm>
#include <string>

#include "document/error.h"

namespace pfg {

namespace {

class PackBitsSink {
public:
    explicit PackBitsSink(std::span<std::uint8_t> out) : out_(out) {}
    void Put(std::uint8_t byte) { out_[count_++] = byte; }
    void PutLiterals(std::span<const std::uint8_t> bytes) {
        if (bytes.empty()) return;
        Put(static_cast<std::uint8_t>(bytes.size() - 1));
        std::copy(bytes.begin(), bytes.end(), out_.begin() + static_cast<std::ptrdiff_t>(count_));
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

}  // namespace

std::size_t PsdPackBitsRow(std::span<const std::uint8_t> source, std::span<std::uint8_t> encoded) {
    if (encoded.size() < PackBitsWorstCase(source.size())) {
        throw Error(ErrorKind::Internal, "PackBits buffer of " + std::to_string(encoded.size()) +
                                             " bytes is too small for a row of " + std::to_string(source.size()));
    }
    PackBitsSink sink(encoded);
    std::size_t p = 0;  // next byte to examine
    std::size_t l = 0;  // first byte not yet emitted
    while (p < source.size()) {
        const std::size_t r = RunLength(source, p);
        if (r >= 4) {
            sink.PutLiterals(source.subspan(l, p - l));
            sink.Put(static_cast<std::uint8_t>(1 - static_cast<int>(r)));
            sink.Put(source[p]);
            p += r;
            l = p;
        } else if (p - l == 128) {
            sink.PutLiterals(source.subspan(l, p - l));
            l = p;
        } else {
            ++p;
        }
    }
    sink.PutLiterals(source.subspan(l, p - l));
    return sink.Count();
}

}  // namespace pfg
