#pragma once

#include <string>

#include "batch/hook_call_log.h"
#include "spreads/spread_hooks.h"

namespace pfg {

// Stands in for the window's hooks while one pair runs on a worker thread:
// keeps the status texts and messages in order for a later replay on the
// thread that owns the real hooks, and composes the spread in the worker's
// own document. Pumping, view fitting and list marks mean nothing there.
class SpreadHooksRecorder : public SpreadHooks {
public:
    void ShowStatus() override {}
    void HideStatus() override {}
    void SetStatus(std::string_view text) override {
        log_.Record([text = std::string(text)](SpreadHooks& hooks) { hooks.SetStatus(text); });
    }
    void ShowMessage(std::string_view text) override {
        log_.Record([text = std::string(text)](SpreadHooks& hooks) { hooks.ShowMessage(text); });
    }
    void ProcessMessages() override {}
    std::optional<std::filesystem::path> AskOutputFolder(const std::filesystem::path&) override {
        return std::nullopt;
    }
    LayeredDocument& SpreadDocument() override { return *document_; }

    void UseDocument(LayeredDocument& document) { document_ = &document; }
    // Replays the calls in the order they were made, then forgets them.
    void ReplayInto(SpreadHooks& hooks) { log_.ReplayInto(hooks); }

private:
    HookCallLog<SpreadHooks> log_;
    LayeredDocument* document_ = nullptr;
};

}  // namespace pfg
