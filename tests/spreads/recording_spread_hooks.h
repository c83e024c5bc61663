/*
 * Test double for SpreadHooks. Each status call and each item mark becomes a string appended to
 * events, and shown messages are kept apart in messages. AskOutputFolder answers with the folder
 * given at construction and stores the folder it was asked with in askedWith. After a batch runs,
 * tests read events, messages, askedWith and document; ProcessMessages does nothing.
 */
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "spreads/spread_hooks.h"

namespace pfg::test {

// Records what the batch shows, in order, and answers the folder question
// with a preset folder (nullopt: the user cancels).
class RecordingSpreadHooks : public SpreadHooks {
public:
    explicit RecordingSpreadHooks(std::optional<std::filesystem::path> outputFolder = std::nullopt)
        : outputFolder_(std::move(outputFolder)) {}

    void ShowStatus() override { events.push_back("show status"); }
    void HideStatus() override { events.push_back("hide status"); }
    void SetStatus(std::string_view text) override { events.push_back("status " + std::string(text)); }
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
    void ProcessMessages() override {}
    std::optional<std::filesystem::path> AskOutputFolder(const std::filesystem::path& initial) override {
        askedWith = initial;
        return outputFolder_;
    }
    // Each mark is written as side, index and sign, so marking left item 3 on and then off appends
    // "L3+" and then "L3-".
    void MarkLeftItem(int index, bool on) override { events.push_back("L" + std::to_string(index) + (on ? "+" : "-")); }
    void MarkRightItem(int index, bool on) override {
        events.push_back("R" + std::to_string(index) + (on ? "+" : "-"));
    }
    LayeredDocument& SpreadDocument() override { return document; }

    std::vector<std::string> events;
    std::vector<std::string> messages;
    // Stays empty until AskOutputFolder is called, so a test can tell whether the batch asked for
    // an output folder at all.
    std::optional<std::filesystem::path> askedWith;
    LayeredDocument document;

private:
    std::optional<std::filesystem::path> outputFolder_;
};

}  // namespace pfg::test
