/*
 * Keeps per-user window state in one QSettings store: folders as strings and window geometry as
 * saved bytes. Each call opens the store afresh.
 */
#include "app/window_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace pfg {

namespace {

// ~/.config/plateforge/plateforge.conf, beside the studio folder's file.
QSettings Settings() { return QSettings("plateforge", "plateforge"); }

}  // namespace

QString RememberedFolder(const QString& key, const QString& fallback) {
    const QString folder = Settings().value(key).toString();
    // A stored folder is used only while it is still a directory. An empty fallback means the
    // working folder at the time of the call.
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
    return fallback.isEmpty() ? QDir::currentPath() : fallback;
}

void RememberFolder(const QString& key, const QString& folder) { Settings().setValue(key, folder); }

bool RestoreGeometry(QWidget& window, const QString& key) {
    const QByteArray geometry = Settings().value(key).toByteArray();
    // An empty value returns false without calling restoreGeometry. False also comes back when Qt
    // refuses the stored bytes.
    return !geometry.isEmpty() && window.restoreGeometry(geometry);
}

void RememberGeometry(const QWidget& window, const QString& key) { Settings().setValue(key, window.saveGeometry()); }

}  // namespace pfg
