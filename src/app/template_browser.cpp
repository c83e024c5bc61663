#include "app/template_browser.h"

#include "app/window_fonts.h"

namespace pfg {

namespace {

constexpr int kLeftPx = 6;
constexpr int kControlWidthPx = 187;
constexpr int kFolderListTopPx = 56;
constexpr int kFolderListHeightPx = 160;
constexpr int kFileListTopPx = 220;

}  // namespace

// Child widgets are owned by their Qt parent, the browser.
TemplateBrowser::TemplateBrowser(const QString& caption, QWidget* parent)
    : QWidget(parent),
      caption_(new QLabel(caption, this)),
      drives_(new DriveSelector(this)),
      folders_(new FolderList(this)),
      files_(new TemplateFileList(this)) {
    caption_->setFont(WindowFont(16, true));
    caption_->setBuddy(drives_);
    caption_->setGeometry(kLeftPx, 6, kControlWidthPx, 22);
    drives_->setGeometry(kLeftPx, 30, kControlWidthPx, 22);
    folders_->setGeometry(kLeftPx, kFolderListTopPx, kControlWidthPx, kFolderListHeightPx);
    connect(drives_, &DriveSelector::DriveChosen, folders_, &FolderList::SetFolder);
    connect(folders_, &FolderList::FolderChanged, this, [this](const QString& folder) {
        drives_->ShowFolder(folder);
        files_->SetFolder(folder);
    });
}

void TemplateBrowser::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    files_->setGeometry(kLeftPx, kFileListTopPx, kControlWidthPx, std::max(0, height() - kFileListTopPx - 4));
}

}  // namespace pfg
