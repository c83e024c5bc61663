#include "psd/psd_read_vector_mask.h"

#include "io/error.h"

namespace pfg {
namespace {

constexpr std::size_t kHeaderBytes = 8;
constexpr std::size_t kRecordBytes = 26;

enum Selector : std::uint16_t {
    kClosedLength = 0,
    kClosedKnotLinked = 1,
    kClosedKnotUnlinked = 2,
    kOpenLength = 3,
    kOpenKnotLinked = 4,
    kOpenKnotUnlinked = 5,
    kInitialFill = 8,
};

std::uint32_t U32At(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

std::uint16_t U16At(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] << 8 | b[at + 1]);
}

// 8.24 fixed point, signed.
double FixedAt(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::int32_t>(U32At(b, at)) / 16777216.0;
}

// Each point is stored y first.
PathPoint PointAt(std::span<const std::uint8_t> record, std::size_t at) {
    return PathPoint{FixedAt(record, at + 4), FixedAt(record, at)};
}

// Photoshop writes each component's operation after the knot count; the
// subpaths that continue a component have -1 there. Files from before
// operations existed have 0 in every subpath, which combines them the way
// those versions filled them: overlaps cancel.
void SetOperation(std::int16_t stored, PathSubpath& subpath) {
    subpath.startsComponent = stored >= 0;
    switch (stored) {
        case 1: subpath.operation = PathOperation::Combine; break;
        case 2: subpath.operation = PathOperation::Subtract; break;
        case 3: subpath.operation = PathOperation::Intersect; break;
        default: subpath.operation = PathOperation::Exclude; break;
    }
}

}  // namespace

VectorMask PsdReadVectorMask(const std::string& key, std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kHeaderBytes) {
        throw Error(ErrorKind::Format, "vector mask: " + std::to_string(bytes.size()) +
                                           " bytes, fewer than its version and flags");
    }
    VectorMask mask;
    mask.BlockKey = key;
    mask.BlockBytes.assign(bytes.begin(), bytes.end());
    const std::uint32_t flags = U32At(bytes, 4);
    mask.Inverted = (flags & 0x1) != 0;
    mask.Disabled = (flags & 0x4) != 0;
    // Knots still owed to the last length record; none once it is complete.
    std::size_t owed = 0;
    for (std::size_t at = kHeaderBytes; at + kRecordBytes <= bytes.size(); at += kRecordBytes) {
        const auto record = bytes.subspan(at, kRecordBytes);
        const std::uint16_t selector = U16At(record, 0);
        switch (selector) {
            case kClosedLength:
            case kOpenLength: {
                PathSubpath& subpath = mask.Subpaths.emplace_back();
                subpath.closed = selector == kClosedLength;
                SetOperation(static_cast<std::int16_t>(U16At(record, 4)), subpath);
                // The count cannot exceed the records left, so this reserve
                // stays within the block's own size.
                owed = std::min<std::size_t>(U16At(record, 2), (bytes.size() - at) / kRecordBytes);
                subpath.knots.reserve(owed);
                break;
            }
            case kClosedKnotLinked:
            case kClosedKnotUnlinked:
            case kOpenKnotLinked:
            case kOpenKnotUnlinked:
                if (owed == 0) break;
                mask.Subpaths.back().knots.push_back(
                    PathKnot{PointAt(record, 2), PointAt(record, 10), PointAt(record, 18)});
                --owed;
                break;
            case kInitialFill: mask.StartsFilled = U16At(record, 2) != 0; break;
            default: break;  // the fill rule record (it holds nothing), the clipboard record, unknown ones
        }
    }
    return mask;
}

}  // namespace pfg
