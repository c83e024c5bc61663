#include <QApplication>

#include "app/message_box.h"
#include "app_suites.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(pfg::kApplicationTitle);
    int failures = 0;
    failures += RunImageViewTests(argc, argv);
    failures += RunMainWindowTests(argc, argv);
    failures += RunPrepareClickTests(argc, argv);
    failures += RunProcessTemplatesWindowTests(argc, argv);
    return failures == 0 ? 0 : 1;
}
