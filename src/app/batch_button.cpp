/*
 * Tracks whether a batch runs and turns one push button between its caption, "Stop" and a disabled
 * "Stopping". Start and Finish bracket a batch. RequestStop, AskToStop and MayClose may be called
 * in between, from window messages that the batch pumps.
 */
#include "app/batch_button.h"

#include "app/message_box.h"

namespace pfg {

bool BatchButton::Start() {
    if (running_) {
        RequestStop();
        return false;
    }
    running_ = true;
    stop_ = false;
    button_.setText("Stop");
    return true;
}

bool BatchButton::Finish() {
    running_ = false;
    button_.setText(caption_);
    button_.setEnabled(true);
    return closeWhenDone_;
}

bool BatchButton::MayClose(QWidget& window) {
    if (!running_) return true;
    // A second close while one is already waiting for the batch returns false without asking
    // again.
    if (closeWhenDone_ || !AskModalQuestion(&window, kStopBatchQuestion)) return false;
    closeWhenDone_ = true;
    // The batch may have ended while the question was up.
    if (!running_) return true;
    RequestStop();
    return false;
}

void BatchButton::AskToStop(QWidget& window) {
    if (running_ && !stop_ && AskModalQuestion(&window, kStopOnlyQuestion) && running_) RequestStop();
}

void BatchButton::RequestStop() {
    stop_ = true;
    button_.setText("Stopping");
    button_.setEnabled(false);
}

}  // namespace pfg
