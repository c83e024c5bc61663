#pragma once

#include <string>

namespace pfg::scriptdeck {

// An automation server's object, bound late: methods are looked up by name at
// the time of the call, so no type library of the server is needed to build.
// Destroying the object releases the server's reference and nothing more; in
// particular the server is never asked to quit.
class AutomationObject {
public:
    virtual ~AutomationObject() = default;

    // Calls the method `name` with one string argument and waits until the
    // server returns; the result is dropped. Throws AutomationError when the
    // name is unknown or the server answers with an error.
    virtual void CallMethod(const std::wstring& name, const std::wstring& argument) = 0;
};

}  // namespace pfg::scriptdeck
