#include <QApplication>
#include <QTemporaryDir>
#include <cstring>
#include <vector>

#include "app/message_box.h"
#include "app_suites.h"

namespace {

struct Suite {
    const char* name;
    int (*run)(int argc, char** argv);
};

constexpr Suite kSuites[] = {
    {"ImageView", RunImageViewTests},
    {"MainWindow", RunMainWindowTests},
    {"PrepareClick", RunPrepareClickTests},
    {"ProcessTemplatesWindow", RunProcessTemplatesWindowTests},
    {"WindowSettings", RunWindowSettingsTests},
    {"TemplateBrowser", RunTemplateBrowserTests},
};

}  // namespace

// tests_app runs every suite; tests_app SUITE [Qt Test options and functions]
// runs one, which is how CTest runs each test function on its own.
int main(int argc, char** argv) {
    // What the windows remember goes to a folder of this run's own, never the user's.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication application(argc, argv);
    QApplication::setApplicationName(pfg::kApplicationTitle);
    if (argc > 1) {
        for (const Suite& suite : kSuites) {
            if (std::strcmp(argv[1], suite.name) != 0) continue;
            std::vector<char*> rest{argv[0]};
            rest.insert(rest.end(), argv + 2, argv + argc);
            return suite.run(static_cast<int>(rest.size()), rest.data()) == 0 ? 0 : 1;
        }
    }
    int failures = 0;
    for (const Suite& suite : kSuites) failures += suite.run(argc, argv);
    return failures == 0 ? 0 : 1;
}
