#pragma once

#include <QRect>
#include <QSize>

namespace pfg::scriptdeck {

// The window's layout was drawn in twips: 1440 to the inch, so 15 make a
// pixel at 96 dots per inch.
constexpr int kTwipsPerInch = 1440;

struct TwipsSize {
    int width;
    int height;
};

struct TwipsRect {
    int left;
    int top;
    int width;
    int height;
};

// Rounds to the nearest pixel at the given logical dots per inch; half-pixels
// go away from zero, so negative offsets mirror positive ones.
int TwipsToPixels(int twips, double dotsPerInch);
QSize ToPixels(TwipsSize size, double dotsPerInch);
QRect ToPixels(TwipsRect rect, double dotsPerInch);

}  // namespace pfg::scriptdeck
