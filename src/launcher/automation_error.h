#pragma once

#include <stdexcept>
#include <string>

namespace pfg::scriptdeck {

// A failed automation step: an object that could not be created or a call that
// the server refused. Scriptdeck shares no code with the template program, so
// it has its own exception type rather than the core's.
class AutomationError : public std::runtime_error {
public:
    explicit AutomationError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace pfg::scriptdeck
