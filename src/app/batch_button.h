#pragma once

#include <QPushButton>
#include <QString>
#include <QWidget>

#include "batch/batch_items.h"

namespace pfg {

// A window's batch button, which is the batch's Stop button while the batch
// runs. Batches pump window messages, so a press during the batch reaches the
// click handler inside it: Start then turns it into a stop request instead of
// a second batch. A close while the batch runs asks first; Yes stops the
// batch and the window closes once the current item is done.
class BatchButton {
public:
    BatchButton(QPushButton& button, QString caption) : button_(button), caption_(std::move(caption)) {}

    // True when a batch may start now; false after turning the press into a stop request.
    bool Start();
    // After the batch; true when the window is to close now.
    bool Finish();
    // Whether the window may close now (asks while a batch runs).
    bool MayClose(QWidget& window);

    const StopFlag* Stop() const { return &stop_; }
    bool Running() const { return running_; }
    bool StopRequested() const { return stop_; }
    // The batch finishes the item in hand, then ends with its summary.
    void RequestStop();
    // Escape during a batch: asks, and stops it on Yes.
    void AskToStop(QWidget& window);

private:

    QPushButton& button_;
    QString caption_;
    StopFlag stop_{false};
    bool running_ = false;
    bool closeWhenDone_ = false;
};

}  // namespace pfg
