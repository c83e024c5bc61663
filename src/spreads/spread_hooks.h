#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "document/layered_document.h"

namespace pfg {

// What the pairing batch and the spread thumbnail ask of the window that runs
// them. The GUI adapts these to its widgets, the command line to stderr, tests
// record them.
class SpreadHooks {
public:
    virtual ~SpreadHooks() = default;

    // The status line: shown empty when the pairs start, hidden when they end.
    virtual void ShowStatus() = 0;
    virtual void HideStatus() = 0;
    virtual void SetStatus(std::string_view text) = 0;

    virtual void ShowMessage(std::string_view text) = 0;  // modal; returns when dismissed
    virtual void ProcessMessages() = 0;                   // let pending window messages run

    // The output-folder question, opening at initialFolder; nullopt when cancelled.
    virtual std::optional<std::filesystem::path> AskOutputFolder(const std::filesystem::path& initialFolder) = 0;

    // Progress marks on the two template lists (positions from 0). They only
    // show progress, so a front end without lists may ignore them.
    virtual void MarkLeftItem(int /*index*/, bool /*selected*/) {}
    virtual void MarkRightItem(int /*index*/, bool /*selected*/) {}

    // Fits the spread into the view; display only.
    virtual void FitView() {}

    // The closing counts, after the final message (which carries them too):
    // a window keeps them in its status line; a console has printed them.
    virtual void ShowSummary(std::string_view summary) { SetStatus(summary); }
    // The end of a batch that ran pairs: the final message, then the summary.
    // A window that collected failures along the way lists them here.
    virtual void ShowClosing(std::string_view message, std::string_view summary) {
        ShowMessage(message);
        ShowSummary(summary);
    }

    // The document the spread is composed in (the thumbnail view's document).
    // It stays there, flattened, after the thumbnail is written.
    virtual LayeredDocument& SpreadDocument() = 0;
};

}  // namespace pfg
