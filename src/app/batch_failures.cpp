/*
 * Shows the failures of one batch. Before StartItems, a message goes straight to a plain modal
 * box. After it, each failure is added to the list, tagged with the current item, and prompts with
 * three answers unless the user silenced them or a stop is pending. ShowClosing shows the final
 * message with the list as details and ends the item phase.
 */
#include "app/batch_failures.h"

#include <QMessageBox>
#include <QPushButton>

#include "app/message_box.h"

namespace pfg {

void BatchFailures::Report(std::string_view text) {
    if (!inItems_) {
        ShowModalMessage(&window_, text);
        return;
    }
    const QString shown = MessageText(text);
    QString reason = shown;
    // Each failure stays one line of the list that ShowClosing joins with '\n'; for example
    // "Cannot read\nbad header" about item "a.psd" is kept as "a.psd: Cannot read | bad header".
    reason.replace('\n', " | ");
    collected_ << (item_.isEmpty() ? reason : item_ + ": " + reason);
    // After a stop the user has seen enough; the rest goes to the list.
    if (silent_ || button_.StopRequested()) return;
    switch (Ask(shown)) {
        case Answer::Continue: break;
        case Answer::Stop: button_.RequestStop(); break;
        case Answer::Silence: silent_ = true; break;
    }
}

BatchFailures::Answer BatchFailures::Ask(const QString& text) {
    QMessageBox box(QMessageBox::Critical, kApplicationTitle, text, QMessageBox::NoButton, &window_);
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QPushButton* go = box.addButton(kContinueAnswer, QMessageBox::AcceptRole);
    QPushButton* stop = box.addButton(kStopBatchAnswer, QMessageBox::RejectRole);
    QPushButton* silence = box.addButton(kSilenceAnswer, QMessageBox::ActionRole);
    box.setDefaultButton(go);
    // Escape answers Continue, like the default button, so only an explicit click stops the batch
    // or silences the prompts.
    box.setEscapeButton(go);
    box.exec();
    if (box.clickedButton() == stop) return Answer::Stop;
    if (box.clickedButton() == silence) return Answer::Silence;
    return Answer::Continue;
}

void BatchFailures::ShowClosing(std::string_view message) {
    // A batch that ended on a failure says so first; a stop is the user's own doing.
    const bool troubled = !collected_.isEmpty() || MessageText(message).startsWith("The batch ended");
    QString details;
    if (!collected_.isEmpty()) details = "Failures (" + QString::number(collected_.size()) + "):\n" + collected_.join('\n');
    ShowModalMessage(&window_, message, troubled ? QMessageBox::Critical : QMessageBox::Information, details);
    // From here on, messages show plainly again until the next StartItems.
    inItems_ = false;
}

}  // namespace pfg
