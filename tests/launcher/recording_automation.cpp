/*
 * Each object the factory creates takes the next number, enters the factory's live set, and on
 * destruction leaves it and logs "release". Each method call is logged, takes the next call number
 * across all objects, and runs the hook set for that number. Afterwards it logs if its own object
 * was released during the hook.
 */
#include "recording_automation.h"

#include "automation_error.h"

#include <QString>

namespace pfg::scriptdeck::test {

class RecordingObject final : public AutomationObject {
public:
    // Pre-increment numbers objects from 1 and never reuses an id, so IsLive stays false for a
    // released object.
    explicit RecordingObject(RecordingAutomation& owner) : owner_(owner), id_(++owner.objectsMade_) {
        owner_.live_.insert(id_);
    }
    ~RecordingObject() override {
        owner_.live_.erase(id_);
        owner_.log << QStringLiteral("release");
    }

    void CallMethod(const std::wstring& name, const std::wstring& argument) override {
        owner_.log << QString::fromStdWString(name) + u' ' + QString::fromStdWString(argument);
        // The call is logged before its hook runs, so a throwing hook still leaves the call in the
        // log.
        const auto hook = owner_.callHooks.find(++owner_.callsMade_);
        if (hook == owner_.callHooks.end()) return;
        hook->second();
        // A hook that clicks again must not have destroyed the object whose
        // call is still on the stack.
        if (!owner_.IsLive(id_)) owner_.log << QStringLiteral("object used after release");
    }

private:
    RecordingAutomation& owner_;
    int id_;
};

std::unique_ptr<AutomationObject> RecordingAutomation::CreateObject(const std::wstring& className) {
    log << QStringLiteral("create ") + QString::fromStdWString(className);
    // Logged before the throw, so a refused creation still shows as "create ...".
    if (failCreate) throw AutomationError("recording automation: creation refused");
    return std::make_unique<RecordingObject>(*this);
}

}  // namespace pfg::scriptdeck::test
