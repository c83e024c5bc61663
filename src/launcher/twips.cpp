#include "twips.h"

#include <cmath>

namespace pfg::scriptdeck {

int TwipsToPixels(int twips, double dotsPerInch) {
    return static_cast<int>(std::lround(twips * dotsPerInch / kTwipsPerInch));
}

QSize ToPixels(TwipsSize size, double dotsPerInch) {
    return {TwipsToPixels(size.width, dotsPerInch), TwipsToPixels(size.height, dotsPerInch)};
}

// Each edge is rounded on its own so that neighbouring controls that share an
// edge in twips still share it in pixels.
QRect ToPixels(TwipsRect rect, double dotsPerInch) {
    const int left = TwipsToPixels(rect.left, dotsPerInch);
    const int top = TwipsToPixels(rect.top, dotsPerInch);
    const int right = TwipsToPixels(rect.left + rect.width, dotsPerInch);
    const int bottom = TwipsToPixels(rect.top + rect.height, dotsPerInch);
    return {left, top, right - left, bottom - top};
}

}  // namespace pfg::scriptdeck
