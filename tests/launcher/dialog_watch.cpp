/*
 * A timer with zero interval runs Check on every pass of the event loop. Check closes the active
 * modal widget and every visible top-level window other than the form named frmHome, and records
 * each by title in seen_. Seen pumps pending events once and checks again, so anything opened by
 * the last events is caught before the list is returned.
 */
#include "dialog_watch.h"

#include <QApplication>
#include <QWidget>

namespace pfg::scriptdeck::test {

DialogWatch::DialogWatch() {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Check(); });
    timer_.start();
}

DialogWatch::~DialogWatch() {
    timer_.stop();
}

QStringList DialogWatch::Seen() {
    QCoreApplication::processEvents();
    Check();
    return seen_;
}

void DialogWatch::Check() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        seen_ << QStringLiteral("modal: ") + modal->windowTitle();
        // Closing it lets the code that opened the window go on, instead of waiting for a user.
        modal->close();
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->objectName() != QStringLiteral("frmHome")) {
            seen_ << QStringLiteral("window: ") + widget->windowTitle();
            widget->close();
        }
    }
}

}  // namespace pfg::scriptdeck::test
