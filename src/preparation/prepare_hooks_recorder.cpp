/*
 * Replays the recorded status, message and view-suspend calls into the given hooks, in the order
 * they were recorded, then empties the record.
 */
#include "preparation/prepare_hooks_recorder.h"

namespace pfg {

void PrepareHooksRecorder::ReplayInto(PrepareHooks& hooks) {
    for (const Call& call : calls_) {
        switch (call.kind) {
            case Kind::Status: hooks.SetStatus(call.text); break;
            case Kind::Message: hooks.ShowMessage(call.text); break;
            case Kind::Suspend: hooks.SuspendViewUpdates(); break;
        }
    }
    calls_.clear();
    // Also releases the storage the recorded texts held.
    calls_.shrink_to_fit();
}

}  // namespace pfg
