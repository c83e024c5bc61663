/*
 * Fills a combo box with the mounted volumes that are valid and ready, each item's data holding
 * its cleaned root path, and turns a user's pick into DriveChosen. ShowFolder selects the longest
 * root that contains a path, without emitting signals.
 */
#include "app/drive_selector.h"

#include <QDir>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <QStyle>

namespace pfg {

namespace {

// The root "/" is special, because root + '/' would be "//" and match nothing; for other roots,
// "/home/a" counts as under "/home" but "/homework" does not.
bool IsUnder(const QString& folder, const QString& root) {
    if (root == "/") return folder.startsWith('/');
    return folder == root || folder.startsWith(root + '/');
}

}  // namespace

DriveSelector::DriveSelector(QWidget* parent) : QComboBox(parent) {
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady()) continue;
        const QString root = QDir::cleanPath(volume.rootPath());
        const QString label = volume.displayName() == volume.rootPath() ? root : root + "  [" + volume.displayName() + "]";
        addItem(style()->standardIcon(QStyle::SP_DriveHDIcon), label, root);
    }
    connect(this, &QComboBox::activated, this, [this](int index) { emit DriveChosen(itemData(index).toString()); });
}

void DriveSelector::ShowFolder(const QString& folder) {
    const QString clean = QDir::cleanPath(folder);
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < count(); ++i) {
        const QString root = itemData(i).toString();
        if (IsUnder(clean, root) && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    const QSignalBlocker quiet(this);
    // When no root matches, best stays -1 and the box shows no volume.
    setCurrentIndex(best);
}

}  // namespace pfg
