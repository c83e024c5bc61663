#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QString>
#include <QWidget>

#include "app/drive_selector.h"
#include "app/folder_list.h"
#include "app/template_file_list.h"

namespace pfg {

// A column of label, drive selector, path field, folder list and file list,
// linked so that choosing a drive shows its folders, opening a folder (or
// typing one into the path field) refills the files. Folder and file list
// share the column's height by a splitter; the file list takes what the
// window gains.
class TemplateBrowser : public QWidget {
    Q_OBJECT
public:
    TemplateBrowser(const QString& caption, QWidget* parent = nullptr);

    void SetFolder(const QString& folder) { folders_->SetFolder(folder); }
    QString Folder() const { return folders_->Folder(); }

    // Opens at the folder last remembered under `key`, or at the working folder
    // when there is none or it is gone, and remembers every folder opened from now on.
    void RememberAs(const QString& key);

    // Puts the keyboard into the path field with its text selected, as Ctrl+L does.
    void FocusPath();

    QLabel* Caption() const { return caption_; }
    DriveSelector* Drives() const { return drives_; }
    QLineEdit* Path() const { return path_; }
    QSplitter* Lists() const { return lists_; }
    FolderList* Folders() const { return folders_; }
    TemplateFileList* Files() const { return files_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void GoToTypedPath();

    QLabel* caption_;
    DriveSelector* drives_;
    QLineEdit* path_;
    QSplitter* lists_;
    FolderList* folders_;
    TemplateFileList* files_;
    bool listsMoved_ = false;
};

}  // namespace pfg
