#include "script_click.h"

#include "script_path.h"

namespace pfg::scriptdeck {
namespace {

// One statement under resume-next: whatever it throws is dropped.
template <typename Step>
void ResumeNext(Step&& step) noexcept {
    try {
        step();
    } catch (...) {
    }
}

void CallScript(const ClickContext& context, const QString& scriptName) {
    // The local reference keeps the object alive for the length of the call
    // even if a nested click (window messages run while Photoshop works, or by
    // Command21) replaces or releases the window's reference meanwhile.
    const std::shared_ptr<AutomationObject> photoshop = context.photoshop;
    if (!photoshop) return;  // no object: the call would fail, so it is skipped
    photoshop->CallMethod(kRunScriptMethod, ScriptPath(context.installFolder, scriptName).toStdWString());
}

}  // namespace

void RunScriptClick(const ClickContext& context, const ScriptButton& button) {
    ResumeNext([&] { context.photoshop = context.automation.CreateObject(kPhotoshopClass); });
    for (const QString& script : button.scripts) ResumeNext([&] { CallScript(context, script); });
    if (button.pumpsEvents && context.processEvents) ResumeNext(context.processEvents);
    context.photoshop.reset();
}

}  // namespace pfg::scriptdeck
