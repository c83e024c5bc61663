#pragma once

#include <string_view>

namespace pfg {

// What the Prepare Templates batch asks of the window that runs it. The GUI
// adapts these to its widgets, the command line to stderr, tests record them.
class PrepareHooks {
public:
    virtual ~PrepareHooks() = default;
    virtual void SetStatus(std::string_view text) = 0;
    virtual void ShowMessage(std::string_view text) = 0;  // modal; returns when dismissed
    virtual void ProcessMessages() = 0;                    // let pending window messages run
    virtual void SetBusyCursor(bool busy) = 0;
    virtual void SuspendViewUpdates() = 0;
    virtual void ResumeViewUpdates() = 0;  // and redraw the view
    virtual void RereadDestinationList() = 0;
    // The closing counts, after the final message (which carries them too):
    // a window keeps them in its status line; a console has printed them.
    virtual void ShowSummary(std::string_view summary) { SetStatus(summary); }
    // The end of a batch that ran items: the final message, then the summary.
    // A window that collected failures along the way lists them here.
    virtual void ShowClosing(std::string_view message, std::string_view summary) {
        ShowMessage(message);
        ShowSummary(summary);
    }
};

}  // namespace pfg
