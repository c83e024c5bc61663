#pragma once

#include <QListWidget>
#include <QString>

namespace pfg {

// The folder list of a browser: the chain of folders from the volume root down
// to the current folder, then the current folder's subfolders, each indented
// one step deeper (drawn, so that typing a name finds it). Opening an item
// (double click or Enter) makes it the current folder.
class FolderList : public QListWidget {
    Q_OBJECT
public:
    explicit FolderList(QWidget* parent = nullptr);

    // Shows the folder and announces it; a folder that does not exist is ignored.
    void SetFolder(const QString& folder);
    QString Folder() const { return folder_; }

signals:
    void FolderChanged(const QString& folder);

private:
    void Fill();

    QString folder_;
};

}  // namespace pfg
