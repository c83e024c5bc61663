#pragma once

#include <QString>

namespace pfg {

// The folder of the running program with a trailing separator: every fixed
// folder (Photos, Background, Output) is joined onto it.
QString InstallFolder();

}  // namespace pfg
