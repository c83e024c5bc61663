#pragma once

#include <filesystem>
#include <optional>
#include <ostream>

#include "spreads/spread_hooks.h"

namespace pfg::cli {

// The pairing batch on a terminal: status lines and messages go to the given
// stream (stderr), the output folder comes from the command line, and the
// spread is composed in a document nobody shows.
class ConsoleSpreadHooks : public SpreadHooks {
public:
    ConsoleSpreadHooks(std::ostream& out, std::filesystem::path outputFolder);

    void ShowStatus() override {}
    void HideStatus() override {}
    void SetStatus(std::string_view text) override;
    void ShowMessage(std::string_view text) override;
    void ProcessMessages() override {}
    void ShowSummary(std::string_view) override {}  // the final message has printed it
    std::optional<std::filesystem::path> AskOutputFolder(const std::filesystem::path& initialFolder) override;
    LayeredDocument& SpreadDocument() override { return document_; }

private:
    std::ostream& out_;
    std::filesystem::path outputFolder_;
    LayeredDocument document_;
};

}  // namespace pfg::cli
