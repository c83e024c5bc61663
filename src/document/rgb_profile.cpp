/*
 * Clears a kept ICC profile whose header does not name RGB; an empty profile returns early and
 * leaves DroppedICCProfileBytes untouched.
 */
#include "document/rgb_profile.h"

#include <algorithm>
#include <array>

namespace pfg {

void DropProfileUnlessRgb(IOParams& params) {
    std::vector<std::uint8_t>& profile = params.InputICCProfile;
    if (profile.empty()) return;
    constexpr std::array<std::uint8_t, 4> kRgbSpace = {'R', 'G', 'B', ' '};
    // A profile shorter than 20 bytes has no whole colour-space field, so it is dropped as well.
    if (profile.size() >= 20 && std::equal(kRgbSpace.begin(), kRgbSpace.end(), profile.begin() + 16)) return;
    params.DroppedICCProfileBytes = profile.size();
    profile.clear();
}

}  // namespace pfg
