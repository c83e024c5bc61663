#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

#include "app/drive_selector.h"
#include "app/folder_list.h"
#include "app/template_file_list.h"

namespace pfg {

// A column of label, drive selector, folder list and file list, linked so that
// choosing a drive shows its folders and opening a folder refills the files.
// Fixed places as the windows were drawn: the file list starts 220 px down and
// grows with the column.
class TemplateBrowser : public QWidget {
    Q_OBJECT
public:
    TemplateBrowser(const QString& caption, QWidget* parent = nullptr);

    void SetFolder(const QString& folder) { folders_->SetFolder(folder); }
    QString Folder() const { return folders_->Folder(); }

    QLabel* Caption() const { return caption_; }
    DriveSelector* Drives() const { return drives_; }
    FolderList* Folders() const { return folders_; }
    TemplateFileList* Files() const { return files_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* caption_;
    DriveSelector* drives_;
    FolderList* folders_;
    TemplateFileList* files_;
};

}  // namespace pfg
