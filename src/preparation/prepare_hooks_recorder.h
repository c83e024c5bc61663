#pragma once

#include <string>
#include <vector>

#include "preparation/prepare_hooks.h"

namespace pfg {

// Stands in for the window's hooks while one template runs on a worker
// thread: keeps the status texts and messages in order and hands them to the
// real hooks later, from the thread that owns them. Pumping messages has no
// meaning off that thread, and the busy cursor belongs to the whole batch.
class PrepareHooksRecorder : public PrepareHooks {
public:
    void SetStatus(std::string_view text) override { calls_.push_back({Kind::Status, std::string(text)}); }
    void ShowMessage(std::string_view text) override { calls_.push_back({Kind::Message, std::string(text)}); }
    void ProcessMessages() override {}
    void SetBusyCursor(bool) override {}
    void SuspendViewUpdates() override { calls_.push_back({Kind::Suspend, {}}); }
    void ResumeViewUpdates() override {}
    void RereadDestinationList() override {}

    // Replays the calls in the order they were made, then forgets them.
    void ReplayInto(PrepareHooks& hooks);

private:
    enum class Kind { Status, Message, Suspend };
    struct Call {
        Kind kind;
        std::string text;
    };
    std::vector<Call> calls_;
};

}  // namespace pfg
