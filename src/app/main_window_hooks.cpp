#include "app/main_window_hooks.h"

#include <QCoreApplication>

#include "app/main_window.h"
#include "app/message_box.h"
#include "app/path_text.h"

namespace pfg {

MainWindowHooks::~MainWindowHooks() {
    while (suspensions_ > 0) {
        --suspensions_;
        window_.ivMain->UnlockUpdate();
    }
}

void MainWindowHooks::SetStatus(std::string_view text) { window_.lblProcessStatus->setText(FromUtf8(text)); }

void MainWindowHooks::ShowMessage(std::string_view text) { ShowModalMessage(&window_, text); }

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
    window_.ivMain->Update();
}

}  // namespace pfg
