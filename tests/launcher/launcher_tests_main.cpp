/*
 * Creates the one QApplication that the widget suites need and runs each named suite in the table
 * through RunQtSuites.
 */
#include "launcher_suites.h"

#include <QApplication>

#include "support/qt_suites.h"

namespace {

constexpr pfg::test::QtSuite kSuites[] = {
    {"ScriptClick", RunScriptClickTests},
    {"FrmHomeLayout", RunFrmHomeLayoutTests},
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return pfg::test::RunQtSuites(kSuites, argc, argv);
}
