#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/batch_button.h"
#include "app/drive_selector.h"
#include "app/folder_list.h"
#include "app/image_view.h"
#include "app/template_browser.h"
#include "app/template_file_list.h"

namespace pfg {

// The Process Templates window: left and right template browsers, the button
// that pairs them into spreads and the view the spreads are composed in.
// Created for one opening and shown modally.
class TfrmProcessTemplates : public QDialog {
    Q_OBJECT
public:
    // installFolder ends with a separator; the browsers open at the folders
    // used last time, or at the working folder.
    explicit TfrmProcessTemplates(const QString& installFolder, QWidget* parent = nullptr);

    // The output-folder question; nullopt when cancelled. A folder dialog by
    // default; tests and tools answer it themselves.
    std::function<std::optional<std::filesystem::path>(const std::filesystem::path& initialFolder)> AskOutputFolder;

    QString InstallFolderPath() const { return installFolder_; }

    QSplitter* splitterColumns;
    TemplateBrowser* pnlSource;
    DriveSelector* drvLeftTemplates;
    QLineEdit* edtLeftTemplates;
    FolderList* dirLeftTemplates;
    TemplateFileList* flbLeftTemplates;
    TemplateBrowser* pnlRightTemplates;
    DriveSelector* drvRightTemplates;
    QLineEdit* edtRightTemplates;
    FolderList* dirRightTemplates;
    TemplateFileList* flbRightTemplates;
    QWidget* pnlSpread;
    QPushButton* cmdProcessTemplates;
    ImageView* ivSpread;
    QLabel* pnlMsg;
    QWidget* pnlProgress;
    QProgressBar* ProgressBar1;

public slots:
    void cmdProcessTemplatesClick();
    void ivSpreadProgress(int percent);
    void ivSpreadFinishWork();
    void FormResize();

    // While the batch runs, closing (or Escape) asks whether to stop it; the
    // window closes once the current pair is done.
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildColumns();
    void BuildSpreadPanel();
    void BuildMessagePanel();
    void BuildProgressPanel();
    std::optional<std::filesystem::path> AskWithDialog(const std::filesystem::path& initialFolder);

    QString installFolder_;
    std::unique_ptr<BatchButton> batchButton_;
};

}  // namespace pfg
