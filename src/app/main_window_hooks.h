#pragma once

#include <string_view>

#include "app/batch_button.h"
#include "app/batch_failures.h"
#include "app/busy_cursor.h"
#include "preparation/prepare_hooks.h"

namespace pfg {

class TfrmMain;

// The main window's side of the Prepare Templates batch. Whatever way the
// batch ends, the destructor leaves no hourglass and no suspended view behind.
class MainWindowHooks : public PrepareHooks {
public:
    MainWindowHooks(TfrmMain& window, BatchButton& button);
    ~MainWindowHooks() override;
    MainWindowHooks(const MainWindowHooks&) = delete;
    MainWindowHooks& operator=(const MainWindowHooks&) = delete;

    void SetStatus(std::string_view text) override;
    void ShowMessage(std::string_view text) override;
    void ProcessMessages() override;
    void SetBusyCursor(bool busy) override { cursor_.Set(busy); }
    void SuspendViewUpdates() override;
    void ResumeViewUpdates() override;
    void RereadDestinationList() override {}  // the destination list is not built; see TfrmMain
    void ShowClosing(std::string_view message, std::string_view summary) override;

private:
    TfrmMain& window_;
    BatchFailures failures_;
    BusyCursor cursor_;
    int suspensions_ = 0;
};

}  // namespace pfg
