#pragma once

#include "automation_factory.h"
#include "automation_object.h"

#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace pfg::scriptdeck::test {

// A stand-in automation server that writes every step into one log:
//   "create <class>", "<method> <argument>", "release".
// Calls are numbered from 1 over the factory's life; a call whose number has a
// hook runs it after logging, so the hook can throw (a server error) or click
// another button (window messages run while the call waits).
class RecordingAutomation final : public AutomationFactory {
public:
    std::unique_ptr<AutomationObject> CreateObject(const std::wstring& className) override;

    QStringList log;
    bool failCreate = false;
    std::map<int, std::function<void()>> callHooks;

    int LiveObjects() const { return static_cast<int>(live_.size()); }
    bool IsLive(int id) const { return live_.count(id) != 0; }

private:
    friend class RecordingObject;
    int objectsMade_ = 0;
    int callsMade_ = 0;
    std::set<int> live_;
};

}  // namespace pfg::scriptdeck::test
