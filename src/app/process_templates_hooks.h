#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "app/batch_button.h"
#include "app/batch_failures.h"
#include "spreads/spread_hooks.h"

namespace pfg {

class TfrmProcessTemplates;

// The Process Templates window's side of the pairing batch.
class ProcessTemplatesHooks : public SpreadHooks {
public:
    ProcessTemplatesHooks(TfrmProcessTemplates& window, BatchButton& button);

    void ShowStatus() override;
    void HideStatus() override;
    void SetStatus(std::string_view text) override;
    void ShowMessage(std::string_view text) override;
    void ProcessMessages() override;
    std::optional<std::filesystem::path> AskOutputFolder(const std::filesystem::path& initialFolder) override;
    void MarkLeftItem(int index, bool selected) override;
    void MarkRightItem(int index, bool selected) override;
    void FitView() override;
    // The message panel floats over the spread; it hides once the final
    // message, which carries the summary, is dismissed.
    void ShowSummary(std::string_view summary) override;
    void ShowClosing(std::string_view message, std::string_view summary) override;
    LayeredDocument& SpreadDocument() override;

private:
    TfrmProcessTemplates& window_;
    BatchFailures failures_;
};

}  // namespace pfg
