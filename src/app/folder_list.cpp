/*
 * Lists the ancestors of the current folder, root first, then its subfolders sorted by name
 * ignoring case. Each item keeps its absolute path and its depth in user roles, and the delegate
 * shifts its drawing by depth times 8 pixels. Activating an item calls SetFolder, which rebuilds
 * the list through Fill and emits FolderChanged.
 */
#include "app/folder_list.h"

#include <QDir>
#include <QFileInfo>
#include <QStyle>
#include <QStyledItemDelegate>

namespace pfg {

namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kDepthRole = Qt::UserRole + 1;
constexpr int kIndentPx = 8;

// The chain's indentation is drawn, not typed into the names, so that typing
// the first letters of a folder finds it.
class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem shifted(option);
        // For example, depth 3 moves the icon and text 24 px to the right.
        shifted.rect.adjust(Indent(index), 0, 0, 0);
        QStyledItemDelegate::paint(painter, shifted, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Widens the hint by the same shift, so the row's width includes the indentation.
        return QStyledItemDelegate::sizeHint(option, index) + QSize(Indent(index), 0);
    }

private:
    static int Indent(const QModelIndex& index) { return index.data(kDepthRole).toInt() * kIndentPx; }
};

// Climbs with cdUp until it fails at the top and prepends each step, so "/a/b" gives "/", "/a",
// "/a/b".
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
    setItemDelegate(new IndentDelegate(this));  // owned by the list
    connect(this, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { SetFolder(item->data(kPathRole).toString()); });
}

void FolderList::SetFolder(const QString& folder) {
    const QFileInfo info(folder);
    // A path that is missing or is not a directory leaves folder_ as it was and emits nothing.
    if (!info.isDir()) return;
    // Kept absolute and cleaned, so the path == folder_ test in Fill finds the current folder
    // among the ancestor paths.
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
        auto* item = new QListWidgetItem(open, name, this);  // owned by the list
        item->setData(kPathRole, path);
        item->setData(kDepthRole, depth);
        // Only the last ancestor, the current folder itself, becomes the current item.
        if (path == folder_) setCurrentItem(item);
        ++depth;
    }
    const QDir current(folder_);
    for (const QString& name : current.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        auto* item = new QListWidgetItem(closed, name, this);
        item->setData(kPathRole, current.absoluteFilePath(name));
        // Depth was already raised past the current folder, so a chain of three folders puts the
        // subfolders at depth 3.
        item->setData(kDepthRole, depth);
    }
    if (currentItem()) scrollToItem(currentItem());
}

}  // namespace pfg
