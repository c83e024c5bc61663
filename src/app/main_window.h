#pragma once

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QString>
#include <QWidget>
#include <memory>

#include "app/batch_button.h"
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
    // installFolder is the studio folder and ends with a separator; the
    // browser opens at the folder used last time, or at the working folder.
    explicit TfrmMain(const QString& installFolder, QWidget* parent = nullptr);

    QString InstallFolderPath() const { return installFolder_; }

    QWidget* Panel2;
    TemplateBrowser* pnlSource;
    QLabel* Label1;
    DriveSelector* drvSrc;
    QLineEdit* edtSrc;
    FolderList* dirSrc;
    TemplateFileList* flbSrc;
    QSplitter* Splitter1;
    ImageView* ivMain;
    QWidget* Panel3;
    QPushButton* cmdPrepareTemplates;
    QLabel* lblProcessStatus;
    QPushButton* cmdProcessThumbnails;
    // Where the batches read photos and write previews, under the buttons.
    QWidget* pnlStatus;
    QLabel* lblStudioFolder;
    QLabel* lblZoom;  // the view's zoom, at the right of the studio folder line
    QWidget* Panel1;
    QProgressBar* ProgressBar1;
    // The window's context menu.
    QAction* actProcessTemplates;  // Ctrl+Shift+P
    QAction* actOpenStudioFolder;
    QAction* actChooseStudioFolder;
    QAction* actAbout;

public slots:
    void cmdPrepareTemplatesClick();
    void cmdProcessThumbnailsClick();
    void ivMainProgress(int percent);
    void ivMainFinishWork();
    void FormActivate();
    void OpenStudioFolder();
    void ChooseStudioFolder();
    // Makes `folder` the studio folder: its missing studio folders are made
    // and the choice is remembered for the next start.
    void SetStudioFolder(const QString& folder);
    void ShowAbout();

protected:
    bool event(QEvent* event) override;
    // While the batch runs, asks whether to stop it; the window closes once
    // the current template is done.
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildSourcePanel();
    void BuildButtonPanel();
    void BuildProgressPanel();
    void BuildStudioLine();
    void ShowStudioFolder();
    void BuildContextMenu();
    void BuildKeys();

    QString installFolder_;
    std::unique_ptr<BatchButton> batchButton_;
};

}  // namespace pfg
