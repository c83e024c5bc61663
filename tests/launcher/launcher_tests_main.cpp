#include "launcher_suites.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int failures = 0;
    failures += RunScriptClickTests(argc, argv);
    failures += RunFrmHomeLayoutTests(argc, argv);
    return failures == 0 ? 0 : 1;
}
