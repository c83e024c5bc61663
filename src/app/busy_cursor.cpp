/*
 * Pushes Qt's wait cursor on the first Set(true) and pops it on the next Set(false); repeating the
 * same state does nothing.
 */
#include "app/busy_cursor.h"

#include <QApplication>
#include <QCursor>

namespace pfg {

void BusyCursor::Set(bool busy) {
    if (busy == shown_) return;
    shown_ = busy;
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

}  // namespace pfg
