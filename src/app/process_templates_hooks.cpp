#include "app/process_templates_hooks.h"

#include <QCoreApplication>

#include "app/message_box.h"
#include "app/path_text.h"
#include "app/process_templates_window.h"

namespace pfg {

void ProcessTemplatesHooks::ShowStatus() {
    window_.FormResize();
    window_.pnlMsg->raise();
    window_.pnlMsg->show();
}

void ProcessTemplatesHooks::HideStatus() { window_.pnlMsg->hide(); }

void ProcessTemplatesHooks::SetStatus(std::string_view text) { window_.pnlMsg->setText(FromUtf8(text)); }

void ProcessTemplatesHooks::ShowSummary(std::string_view summary) {
    SetStatus(summary);
    HideStatus();
}

void ProcessTemplatesHooks::ShowMessage(std::string_view text) { ShowModalMessage(&window_, text); }

void ProcessTemplatesHooks::ProcessMessages() { QCoreApplication::processEvents(); }

std::optional<std::filesystem::path> ProcessTemplatesHooks::AskOutputFolder(const std::filesystem::path& initialFolder) {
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
        window_.flbRightTemplates->setCurrentItem(item, QItemSelectionModel::NoUpdate);
        window_.flbRightTemplates->scrollToItem(item);
    }
    item->setSelected(selected);
}

void ProcessTemplatesHooks::FitView() { window_.ivSpread->Update(); }

LayeredDocument& ProcessTemplatesHooks::SpreadDocument() { return window_.ivSpread->Document(); }

}  // namespace pfg
