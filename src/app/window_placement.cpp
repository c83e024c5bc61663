#include "app/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <cfenv>
#include <cmath>

namespace pfg {

void CentreOnScreen(QWidget& window) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    window.move(area.x() + (area.width() - window.width()) / 2, area.y() + (area.height() - window.height()) / 2);
}

int CentredOffset(int outer, int inner) {
    // nearbyint follows the rounding mode; the default is to nearest, halves to even.
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double offset = std::nearbyint((static_cast<double>(outer) - inner) / 2.0);
    std::fesetround(previous);
    return static_cast<int>(offset);
}

}  // namespace pfg
