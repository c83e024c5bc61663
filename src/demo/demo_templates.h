#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/layered_document.h"
#include "preparation/tag_placeholders.h"

namespace pfg::demo {

constexpr int kDemoPageWidth = 2480;   // A5 landscape at 300 dpi
constexpr int kDemoPageHeight = 1748;

struct DemoFrame {
    int x;
    int y;
    int w;
    int h;
    bool hidden = false;
    bool exempt = false;  // kept at 97 % so tagging and placement leave it alone
};

struct DemoTemplate {
    std::string side;  // "left" or "right"
    std::vector<DemoFrame> frames;
};

// The demo's layouts; a divisor above 1 shrinks every frame for quick runs.
std::vector<DemoTemplate> DemoTemplates(int divisor = 1);

// What tagging will count: squares go to landscape, exempt frames to neither.
PlaceholderCounts DemoCounts(const DemoTemplate& layout);

// "<side>_LLL_PPP.psd": the counts in the stem's last seven characters, where
// the pairing batch reads them.
std::string DemoTemplateName(const DemoTemplate& layout);

// An opaque paper background, a translucent ribbon, every frame with a
// soft-edged mask above it, and a translucent ornament on top. spreadWide puts
// the page on a canvas two pages wide (a right page on its right half, with the
// left half transparent), so that the spreads batch shows the pages side by side.
// The page and its decorations are divided by the same divisor as the layout.
LayeredDocument BuildDemoTemplate(const DemoTemplate& layout, std::uint64_t seed, int divisor = 1,
                                  bool spreadWide = false);

}  // namespace pfg::demo
