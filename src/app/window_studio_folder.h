#pragma once

#include <QString>

namespace pfg {

// The studio folder the window works on, with a trailing separator: the
// folder chosen in the window before, PLATEFORGE_HOME, a portable install's
// own folder or the per-user folder, set up on its first use. When it cannot
// be found or set up, `problem` says why and the program's own folder is
// returned, which is where the window has always worked.
QString StudioFolder(QString& problem);

}  // namespace pfg
