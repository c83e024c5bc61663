#include "app/folder_list.h"

#include <QDir>
#include <QFileInfo>
#include <QStyle>

namespace pfg {

namespace {

constexpr int kPathRole = Qt::UserRole;

QStringList Ancestry(const QString& folder) {
    QStringList chain;
    QDir dir(folder);
    chain.prepend(dir.absolutePath());
    while (dir.cdUp()) chain.prepend(dir.absolutePath());
    return chain;
}

}  // namespace

FolderList::FolderList(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { SetFolder(item->data(kPathRole).toString()); });
}

void FolderList::SetFolder(const QString& folder) {
    const QFileInfo info(folder);
    if (!info.isDir()) return;
    folder_ = QDir::cleanPath(info.absoluteFilePath());
    Fill();
    emit FolderChanged(folder_);
}

void FolderList::Fill() {
    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const QStringList chain = Ancestry(folder_);
    int depth = 0;
    for (const QString& path : chain) {
        const QString name = QDir(path).isRoot() ? path : QFileInfo(path).fileName();
        auto* item = new QListWidgetItem(open, QString(depth * 2, ' ') + name, this);  // owned by the list
        item->setData(kPathRole, path);
        if (path == folder_) setCurrentItem(item);
        ++depth;
    }
    const QDir current(folder_);
    for (const QString& name : current.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        auto* item = new QListWidgetItem(closed, QString(depth * 2, ' ') + name, this);
        item->setData(kPathRole, current.absoluteFilePath(name));
    }
    if (currentItem()) scrollToItem(currentItem());
}

}  // namespace pfg
