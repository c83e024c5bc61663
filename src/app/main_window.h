#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QString>
#include <QWidget>

#include "app/drive_selector.h"
#include "app/folder_list.h"
#include "app/image_view.h"
#include "app/template_browser.h"
#include "app/template_file_list.h"

namespace pfg {

// The main window: the template source browser, the image view holding the
// document that Prepare Templates works on, the status line and the progress bar.
// Controls are public under the names the window has always used, so that
// tests and tools reach them as the batch does.
class TfrmMain : public QWidget {
    Q_OBJECT
public:
    // installFolder ends with a separator; the browsers open at the working folder.
    explicit TfrmMain(const QString& installFolder, QWidget* parent = nullptr);

    QString InstallFolderPath() const { return installFolder_; }
    // The hidden destination browser is not built: its folder never changes
    // from the working folder at start, and only a message shows it.
    QString DestinationFolder() const { return destinationFolder_; }

    QWidget* Panel2;
    TemplateBrowser* pnlSource;
    QLabel* Label1;
    DriveSelector* drvSrc;
    FolderList* dirSrc;
    TemplateFileList* flbSrc;
    QSplitter* Splitter1;
    ImageView* ivMain;
    QWidget* Panel3;
    QPushButton* cmdPrepareTemplates;
    QLabel* lblProcessStatus;
    QPushButton* cmdProcessThumbnails;
    QWidget* Panel1;
    QProgressBar* ProgressBar1;

public slots:
    void cmdPrepareTemplatesClick();
    void cmdProcessThumbnailsClick();
    void ivMainProgress(int percent);
    void ivMainFinishWork();
    void FormActivate();

protected:
    bool event(QEvent* event) override;

private:
    void BuildSourcePanel();
    void BuildButtonPanel();
    void BuildProgressPanel();

    QString installFolder_;
    QString destinationFolder_;
};

}  // namespace pfg
