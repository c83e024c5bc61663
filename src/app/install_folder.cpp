/*
 * Returns the running program's folder with a trailing slash, adding one only when it is missing.
 */
#include "app/install_folder.h"

#include <QCoreApplication>

namespace pfg {

QString InstallFolder() {
    QString folder = QCoreApplication::applicationDirPath();
    if (!folder.endsWith('/')) folder += '/';
    return folder;
}

}  // namespace pfg
