/*
 * Carries the Prepare Templates batch's callbacks to the main window. Status text goes to the
 * status label and to BatchFailures, which also collects the messages. View-update suspensions are
 * counted so that the destructor can undo any left open.
 */
#include "app/main_window_hooks.h"

#include <QCoreApplication>

#include "app/main_window.h"
#include "app/message_box.h"
#include "app/path_text.h"

namespace pfg {

namespace {

constexpr char kItemStatus[] = "Processing File: ";

}  // namespace

MainWindowHooks::MainWindowHooks(TfrmMain& window, BatchButton& button) : window_(window), failures_(window, button) {}

MainWindowHooks::~MainWindowHooks() {
    while (suspensions_ > 0) {
        --suspensions_;
        window_.ivMain->UnlockUpdate();
    }
}

// The status names the template by its number in the source list ("Processing
// File: 3 of 8"); the failure list names it by its file.
void MainWindowHooks::SetStatus(std::string_view text) {
    const QString status = FromUtf8(text);
    window_.lblProcessStatus->setText(status);
    if (!status.startsWith(kItemStatus)) return;
    failures_.StartItems();
    // "Processing File: 3 of 8" loses its 17-character prefix to become "3 of 8", whose first word
    // gives 3 and so list item 2; an unreadable number gives 0, no item, and "template 0".
    const int number = status.mid(int(sizeof kItemStatus) - 1).section(' ', 0, 0).toInt();
    const QListWidgetItem* item = window_.flbSrc->item(number - 1);
    failures_.SetItem(item ? item->text() : "template " + QString::number(number));
}

void MainWindowHooks::ShowMessage(std::string_view text) { failures_.Report(text); }

void MainWindowHooks::ShowClosing(std::string_view message, std::string_view summary) {
    failures_.ShowClosing(message);
    ShowSummary(summary);
}

void MainWindowHooks::ProcessMessages() { QCoreApplication::processEvents(); }

void MainWindowHooks::SuspendViewUpdates() {
    ++suspensions_;
    window_.ivMain->LockUpdate();
}

void MainWindowHooks::ResumeViewUpdates() {
    if (suspensions_ > 0) {
        --suspensions_;
        window_.ivMain->UnlockUpdate();
    }
    // The view is refreshed even when no suspension was outstanding.
    window_.ivMain->Update();
}

}  // namespace pfg
