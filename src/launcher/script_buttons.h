#pragma once

#include "twips.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace pfg::scriptdeck {

// One launcher button: where it sits in Frame3, and the Photoshop scripts its
// click runs, one after another. Script names are relative to the install
// folder, written as they always were with backslashes and a leading one.
struct ScriptButton {
    QString name;
    QString caption;
    TwipsRect bounds;
    QStringList scripts;
    bool pumpsEvents;  // lets pending window messages run after the scripts
};

constexpr TwipsSize kClientSize{2565, 1755};
constexpr TwipsRect kFrame3Bounds{-15, -105, 2580, 2985};

// The five buttons in tab order; their scripts in the order they run.
const std::vector<ScriptButton>& ScriptButtons();

}  // namespace pfg::scriptdeck
