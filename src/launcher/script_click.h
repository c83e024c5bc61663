#pragma once

#include "automation_factory.h"
#include "automation_object.h"
#include "script_buttons.h"

#include <QString>

#include <functional>
#include <memory>

namespace pfg::scriptdeck {

inline constexpr wchar_t kPhotoshopClass[] = L"Photoshop.Application";
inline constexpr wchar_t kRunScriptMethod[] = L"DoJavaScriptFile";

// Everything a click needs from its window. `photoshop` is the window's one
// reference to Photoshop's application object; it is empty between clicks.
struct ClickContext {
    AutomationFactory& automation;
    std::shared_ptr<AutomationObject>& photoshop;
    QString installFolder;
    std::function<void()> processEvents;
};

// Has Photoshop run the button's scripts in order. Every step that fails is
// skipped without a word and the next one still runs: without Photoshop the
// click does nothing visible, and one failing script never keeps the later
// ones of the sequence from running. Afterwards the object is released;
// Photoshop is left running with its document.
void RunScriptClick(const ClickContext& context, const ScriptButton& button);

}  // namespace pfg::scriptdeck
