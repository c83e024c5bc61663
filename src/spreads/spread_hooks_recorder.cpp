/*
 * Replays the recorded calls into the real hooks in recorded order, each as a message or a status
 * text, then drops them and frees their storage.
 */
#include "spreads/spread_hooks_recorder.h"

namespace pfg {

void SpreadHooksRecorder::ReplayInto(SpreadHooks& hooks) {
    for (const Call& call : calls_) {
        if (call.message) {
            hooks.ShowMessage(call.text);
        } else {
            hooks.SetStatus(call.text);
        }
    }
    calls_.clear();
    calls_.shrink_to_fit();
}

}  // namespace pfg
