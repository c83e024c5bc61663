#pragma once

#include "automation_factory.h"
#include "automation_object.h"
#include "script_buttons.h"

#include <QCoreApplication>
#include <QFrame>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <array>
#include <memory>

namespace pfg::scriptdeck {

// Scriptdeck's only window: five buttons that have Photoshop run the studio's
// scripts on the document open there.
//
// The original window was dressed by a commercial skinning suite (a skin
// framework, a form extender and a shortcut bar taller than the window). That
// suite exists only as Windows ActiveX controls, and none of it changes what
// the buttons do, so the window is a plain fixed-size one with the native
// look: no skin is loaded, and there is no extender to switch on when the
// window is restored.
class TfrmHome : public QWidget {
    Q_OBJECT

public:
    static constexpr int kCaptionBlanks = 292;

    // `installFolder` is the folder the script names are joined to; it is the
    // folder of the running program unless a test says otherwise.
    explicit TfrmHome(AutomationFactory& automation,
                      QString installFolder = QCoreApplication::applicationDirPath(), QWidget* parent = nullptr);

    // "Scriptdeck" and kCaptionBlanks blanks: the caption has always carried
    // them, and it is kept to the character.
    static QString Caption();
    // The version and the folder whose scripts the buttons run.
    static QString AboutText(const QString& installFolder);

private:
    void BuildControls(double dotsPerInch);
    void CenterOnScreen();
    void ButtonClick(const ScriptButton& button);

    AutomationFactory& automation_;
    QString installFolder_;
    std::shared_ptr<AutomationObject> photoshop_;  // held only while a click runs
    QFrame frame3_;
    std::array<QPushButton, 5> buttons_;
};

}  // namespace pfg::scriptdeck
