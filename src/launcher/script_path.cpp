#include "script_path.h"

#include <QDir>

namespace pfg::scriptdeck {

QString ScriptPath(const QString& installFolder, const QString& scriptName) {
    // A program installed at a drive or file-system root has a folder path that
    // already ends in a separator ("C:/", "/"); joining the name's leading
    // backslash onto it blindly would double the separator.
    QString folder = QDir::fromNativeSeparators(installFolder);
    while (folder.endsWith(u'/')) folder.chop(1);
    QString name = scriptName;
    name.replace(u'\\', u'/');
    return QDir::toNativeSeparators(folder + name);
}

}  // namespace pfg::scriptdeck
