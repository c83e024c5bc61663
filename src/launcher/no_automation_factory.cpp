/*
 * Supplies the factory on platforms without COM. Every creation throws an AutomationError that
 * names the class, so each click's steps fail and are skipped.
 */
#ifndef _WIN32

#include "automation_error.h"
#include "automation_factory.h"

namespace pfg::scriptdeck {
namespace {

std::string AsciiOnly(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    // Any character outside 1..0x7F becomes one '?', so the message stays plain ASCII.
    for (wchar_t c : text) out.push_back(c > 0 && c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

class NoAutomationFactory final : public AutomationFactory {
public:
    std::unique_ptr<AutomationObject> CreateObject(const std::wstring& className) override {
        throw AutomationError("cannot create \"" + AsciiOnly(className) +
                              "\": automation servers are reached through COM, which only Windows has");
    }
};

}  // namespace

std::unique_ptr<AutomationFactory> MakeSystemAutomationFactory() {
    return std::make_unique<NoAutomationFactory>();
}

}  // namespace pfg::scriptdeck

#endif
