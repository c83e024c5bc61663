#include <QApplication>
#include <QTemporaryDir>

#include "app/message_box.h"
#include "app_suites.h"
#include "support/qt_suites.h"

namespace {

constexpr pfg::test::QtSuite kSuites[] = {
    {"ImageView", RunImageViewTests},
    {"MainWindow", RunMainWindowTests},
    {"PrepareClick", RunPrepareClickTests},
    {"ProcessTemplatesWindow", RunProcessTemplatesWindowTests},
    {"WindowSettings", RunWindowSettingsTests},
    {"TemplateBrowser", RunTemplateBrowserTests},
};

}  // namespace

int main(int argc, char** argv) {
    // What the windows remember goes to a folder of this run's own, never the user's.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication application(argc, argv);
    QApplication::setApplicationName(pfg::kApplicationTitle);
    return pfg::test::RunQtSuites(kSuites, argc, argv);
}
