/*
 * Carries the pairing batch's callbacks to the Process Templates dialog. Status text goes to the
 * floating pnlMsg label and names the pair that BatchFailures files the next messages under. List
 * items are selected to show progress, and the output folder is asked for through the dialog's
 * AskOutputFolder function.
 */
#include "app/process_templates_hooks.h"

#include <QCoreApplication>

#include "app/message_box.h"
#include "app/path_text.h"
#include "app/process_templates_window.h"

namespace pfg {

namespace {

constexpr char kPairStatus[] = "Processing Template: ";

}  // namespace

ProcessTemplatesHooks::ProcessTemplatesHooks(TfrmProcessTemplates& window, BatchButton& button)
    : window_(window), failures_(window, button) {}

// The status line is shown when the pairs start.
void ProcessTemplatesHooks::ShowStatus() {
    failures_.StartItems();
    // pnlMsg is outside the dialog's layout, so it is centred first and raised above the columns
    // before it shows.
    window_.FormResize();
    window_.pnlMsg->raise();
    window_.pnlMsg->show();
}

void ProcessTemplatesHooks::HideStatus() { window_.pnlMsg->hide(); }

// "Processing Template: left and right" names the pair the next failures are about.
void ProcessTemplatesHooks::SetStatus(std::string_view text) {
    const QString status = FromUtf8(text);
    window_.pnlMsg->setText(status);
    // "Processing Template: a and b" drops its 21-character prefix, leaving "a and b" as the
    // current item.
    if (status.startsWith(kPairStatus)) failures_.SetItem(status.mid(int(sizeof kPairStatus) - 1));
}

void ProcessTemplatesHooks::ShowSummary(std::string_view summary) {
    // The summary replaces the status text before the panel is hidden.
    SetStatus(summary);
    HideStatus();
}

void ProcessTemplatesHooks::ShowMessage(std::string_view text) { failures_.Report(text); }

void ProcessTemplatesHooks::ShowClosing(std::string_view message, std::string_view summary) {
    failures_.ShowClosing(message);
    ShowSummary(summary);
}

void ProcessTemplatesHooks::ProcessMessages() { QCoreApplication::processEvents(); }

std::optional<std::filesystem::path> ProcessTemplatesHooks::AskOutputFolder(const std::filesystem::path& initialFolder) {
    // An empty function answers like a cancelled dialog, with no folder.
    if (!window_.AskOutputFolder) return std::nullopt;
    return window_.AskOutputFolder(initialFolder);
}

// The lists may have been re-read while messages ran; marks for items that are
// gone only showed progress, so they are skipped.
void ProcessTemplatesHooks::MarkLeftItem(int index, bool selected) {
    QListWidgetItem* item = window_.flbLeftTemplates->item(index);
    if (!item) return;
    if (selected) window_.flbLeftTemplates->setFocus();
    item->setSelected(selected);
}

void ProcessTemplatesHooks::MarkRightItem(int index, bool selected) {
    QListWidgetItem* item = window_.flbRightTemplates->item(index);
    if (!item) return;
    if (selected) {
        window_.flbRightTemplates->setFocus();
        // NoUpdate moves the current item and scrolls to it without changing which items are
        // selected.
        window_.flbRightTemplates->setCurrentItem(item, QItemSelectionModel::NoUpdate);
        window_.flbRightTemplates->scrollToItem(item);
    }
    item->setSelected(selected);
}

void ProcessTemplatesHooks::FitView() { window_.ivSpread->Update(); }

LayeredDocument& ProcessTemplatesHooks::SpreadDocument() { return window_.ivSpread->Document(); }

}  // namespace pfg
