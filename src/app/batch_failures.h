#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <string_view>

#include "app/batch_button.h"

namespace pfg {

// The button texts of the failure prompt.
inline constexpr char kContinueAnswer[] = "Continue";
inline constexpr char kStopBatchAnswer[] = "Stop batch";
inline constexpr char kSilenceAnswer[] = "Don't show again in this batch";

// How a window shows the failures of one batch. A batch of 500 failing items
// must not take 500 clicks: each failure comes up as a prompt that lets the
// user go on, stop the batch after the current item or keep the rest quiet;
// every failure is collected and listed, file and reason, with the closing
// message, where it can be copied.
class BatchFailures {
public:
    BatchFailures(QWidget& window, BatchButton& button) : window_(window), button_(button) {}

    // Messages before the items start are the batch's own refusals (nothing
    // to do, a missing folder, a cancelled question): shown plainly.
    void StartItems() { inItems_ = true; }
    // The file (or pair) the next failures are about.
    void SetItem(const QString& item) { item_ = item; }

    void Report(std::string_view text);
    void ShowClosing(std::string_view message);

    QStringList Collected() const { return collected_; }

private:
    enum class Answer { Continue, Stop, Silence };
    Answer Ask(const QString& text);

    QWidget& window_;
    BatchButton& button_;
    QString item_;
    QStringList collected_;
    bool inItems_ = false;
    bool silent_ = false;
};

}  // namespace pfg
