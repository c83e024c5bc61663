/*
 * Builds the windows' font: a family list tried in order, a sans serif hint, a pixel size and a
 * weight.
 */
#include "app/window_fonts.h"

#include <QStringList>

namespace pfg {

QFont WindowFont(int pixelSize, bool bold) {
    QFont font;
    font.setFamilies({"Tahoma", "Verdana", "DejaVu Sans", "Liberation Sans", "Arial"});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

}  // namespace pfg
