/*
 * Resolves the studio folder from the saved choice and, if that throws, falls back to the
 * program's own folder; the result always ends with '/'.
 */
#include "app/window_studio_folder.h"

#include <QCoreApplication>
#include <exception>

#include "app/path_text.h"
#include "studio/chosen_studio_folder.h"
#include "studio/studio_folder.h"

namespace pfg {

QString StudioFolder(QString& problem) {
    QString folder;
    try {
        folder = FromPath(studio::FindStudioFolder(studio::ReadChosenStudioFolder()));
    } catch (const std::exception& e) {
        // problem is written only on failure; otherwise it keeps what the caller passed in.
        problem = FromUtf8(e.what());
        folder = QCoreApplication::applicationDirPath();
    }
    if (!folder.endsWith('/')) folder += '/';
    return folder;
}

}  // namespace pfg
