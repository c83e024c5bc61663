#pragma once

#include <QListWidget>
#include <QString>
#include <string>
#include <vector>

namespace pfg {

// The file list of a template browser: the folder's templates by the core's
// one listing rule, with multiple selection. The selection only shows
// progress; every item is processed.
class TemplateFileList : public QListWidget {
    Q_OBJECT
public:
    explicit TemplateFileList(QWidget* parent = nullptr);

    void SetFolder(const QString& folder);
    QString Folder() const { return folder_; }
    // Reads the folder again from disk.
    void Reread();
    std::vector<std::string> Names() const;

private:
    QString folder_;
};

}  // namespace pfg
