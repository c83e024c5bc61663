#pragma once

#include <QFont>

namespace pfg {

// Tahoma at a pixel size where the machine has it, else the closest sans serif
// that it does have.
QFont WindowFont(int pixelSize, bool bold = false);

}  // namespace pfg
