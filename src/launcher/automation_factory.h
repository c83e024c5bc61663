#pragma once

#include "automation_object.h"

#include <memory>
#include <string>

namespace pfg::scriptdeck {

// Creates automation objects by class name on the local machine (no server
// name). The click handlers take it through this interface so that tests can
// hand them a recording stand-in.
class AutomationFactory {
public:
    virtual ~AutomationFactory() = default;

    // Throws AutomationError when the class is not registered or its server
    // does not start.
    virtual std::unique_ptr<AutomationObject> CreateObject(const std::wstring& className) = 0;
};

// The platform's factory: COM dispatch on Windows. Elsewhere there is no
// automation server to talk to, so every creation fails and the launcher's
// buttons do nothing, as they do on a Windows machine without Photoshop.
std::unique_ptr<AutomationFactory> MakeSystemAutomationFactory();

}  // namespace pfg::scriptdeck
