#include <QApplication>
#include <QTemporaryDir>

#include "app/message_box.h"
#include "app_suites.h"

int main(int argc, char** argv) {
    // What the windows remember goes to a folder of this run's own, never the user's.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication application(argc, argv);
    QApplication::setApplicationName(pfg::kApplicationTitle);
    int failures = 0;
    failures += RunImageViewTests(argc, argv);
    failures += RunMainWindowTests(argc, argv);
    failures += RunPrepareClickTests(argc, argv);
    failures += RunProcessTemplatesWindowTests(argc, argv);
    failures += RunWindowSettingsTests(argc, argv);
    failures += RunTemplateBrowserTests(argc, argv);
    return failures == 0 ? 0 : 1;
}
