#pragma once

#include <QStringList>
#include <QTimer>

namespace pfg::scriptdeck::test {

// Closes and records any modal dialog or extra top-level window that appears
// while it is alive, so that a handler that wrongly shows a message fails the
// test instead of hanging it.
class DialogWatch {
public:
    DialogWatch();
    ~DialogWatch();
    // Runs pending events once more and returns the titles of what was seen.
    QStringList Seen();

private:
    void Check();

    QTimer timer_;
    QStringList seen_;
};

}  // namespace pfg::scriptdeck::test
