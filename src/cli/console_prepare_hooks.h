#pragma once

#include <cstddef>
#include <ostream>
#include <string>

#include "document/document_events.h"
#include "preparation/prepare_hooks.h"

namespace pfg::cli {

// The Prepare Templates batch on a console: status texts become lines, a
// message box becomes its text (one line per carriage return). On a terminal
// a progress bar for the whole batch is redrawn under the lines.
class ConsolePrepareHooks : public PrepareHooks, public DocumentEvents {
public:
    ConsolePrepareHooks(std::ostream& out, bool terminal, std::size_t templateCount);

    void SetStatus(std::string_view text) override;
    void ShowMessage(std::string_view text) override;
    void ProcessMessages() override;
    void SetBusyCursor(bool) override {}
    void SuspendViewUpdates() override {}
    void ResumeViewUpdates() override {}
    void RereadDestinationList() override {}
    void ShowSummary(std::string_view) override {}  // the final message has printed it

    void OnProgress(int percent) override;
    void OnFinishWork() override;

private:
    void ClearBar();
    void DrawBar();

    std::ostream& out_;
    bool terminal_;
    std::size_t templateCount_;
    std::size_t started_ = 0;  // templates whose status line has been shown
    int percent_ = 0;          // of the current template's load or save
    bool barShown_ = false;
    std::string shownBar_;
};

}  // namespace pfg::cli
