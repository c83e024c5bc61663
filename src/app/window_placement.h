#pragma once

#include <QWidget>

namespace pfg {

// Places the window's frame in the middle of the available area of its screen.
void CentreOnScreen(QWidget& window);

// (outer - inner) / 2 rounded to the nearest integer with halves to even, the
// rule the Process Templates status panel keeps.
int CentredOffset(int outer, int inner);

}  // namespace pfg
