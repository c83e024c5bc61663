#pragma once

#include <stdexcept>
#include <string>

namespace pfg {

// What went wrong, so that callers and tests can branch without parsing text.
enum class ErrorKind { Io, Format, Limit, Unsupported, Internal };

// The one exception type of the core. The message names what failed, where,
// and the value against what was expected.
class Error : public std::runtime_error {
public:
    Error(ErrorKind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
    ErrorKind Kind() const noexcept { return kind_; }

private:
    ErrorKind kind_;
};

}  // namespace pfg
