#pragma once

#include <string>

#include "batch/hook_call_log.h"
#include "preparation/prepare_hooks.h"

namespace pfg {

// Stands in for the window's hooks while one template runs on a worker
// thread: keeps the status texts and messages in order and hands them to the
// real hooks later, from the thread that owns them. Pumping messages has no
// meaning off that thread, and the busy cursor belongs to the whole batch.
class PrepareHooksRecorder : public PrepareHooks {
public:
    void SetStatus(std::string_view text) override {
        log_.Record([text = std::string(text)](PrepareHooks& hooks) { hooks.SetStatus(text); });
    }
    void ShowMessage(std::string_view text) override {
        log_.Record([text = std::string(text)](PrepareHooks& hooks) { hooks.ShowMessage(text); });
    }
    void ProcessMessages() override {}
    void SetBusyCursor(bool) override {}
    void SuspendViewUpdates() override {
        log_.Record([](PrepareHooks& hooks) { hooks.SuspendViewUpdates(); });
    }
    void ResumeViewUpdates() override {}
    void RereadDestinationList() override {}

    // Replays the calls in the order they were made, then forgets them.
    void ReplayInto(PrepareHooks& hooks) { log_.ReplayInto(hooks); }

private:
    HookCallLog<PrepareHooks> log_;
};

}  // namespace pfg
