#pragma once

#include <cstring>
#include <span>
#include <vector>

namespace pfg::test {

// A Qt Test class run through its Run<Suite>Tests function.
struct QtSuite {
    const char* name;
    int (*run)(int argc, char** argv);
};

// PROGRAM runs every suite; PROGRAM SUITE [Qt Test options and functions]
// runs one, which is how CTest runs each test function on its own. Returns
// the program's exit status.
inline int RunQtSuites(std::span<const QtSuite> suites, int argc, char** argv) {
    if (argc > 1) {
        for (const QtSuite& suite : suites) {
            if (std::strcmp(argv[1], suite.name) != 0) continue;
            std::vector<char*> rest{argv[0]};
            rest.insert(rest.end(), argv + 2, argv + argc);
            return suite.run(static_cast<int>(rest.size()), rest.data()) == 0 ? 0 : 1;
        }
    }
    int failures = 0;
    for (const QtSuite& suite : suites) failures += suite.run(argc, argv);
    return failures == 0 ? 0 : 1;
}

}  // namespace pfg::test
