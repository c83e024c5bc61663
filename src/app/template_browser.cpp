/*
 * Builds one browser column and wires its parts: a chosen drive opens in the folder list, and each
 * folder change is mirrored into the drive selector, the path field and the file list. A path
 * typed and confirmed with Enter is expanded and checked by GoToTypedPath before the folder list
 * takes it. resizeEvent shares the height between the two lists until the user drags their border,
 * and RememberAs ties the folder to the per-user settings.
 */
#include "app/template_browser.h"

#include <QCompleter>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QVBoxLayout>
#include <algorithm>

#include "app/message_box.h"
#include "app/window_fonts.h"
#include "app/window_settings.h"

namespace pfg {

namespace {

constexpr int kLeftPx = 6;
constexpr int kRightPx = 7;
constexpr int kRowPx = 22;
constexpr int kFolderListHeightPx = 160;
constexpr int kListsHandlePx = 6;
// Enough rows of either list to see where one is, however small the window.
constexpr int kFolderListMinPx = 64;
constexpr int kFileListMinPx = 88;

// "~" and "~/x" as a shell takes them; relative paths from the working folder.
QString ExpandTyped(QString text) {
    // Only a leading "~" is expanded, and mid(1) keeps the slash, so "~/albums" becomes the home
    // path followed by "/albums". Other text only gets its separators made forward; a relative
    // path stays relative and is resolved later against the working folder.
    text = text.trimmed();
    if (text == "~") return QDir::homePath();
    if (text.startsWith("~/")) return QDir::homePath() + text.mid(1);
    return QDir::fromNativeSeparators(text);
}

}  // namespace

// Child widgets are owned by their Qt parent, the browser.
TemplateBrowser::TemplateBrowser(const QString& caption, QWidget* parent)
    : QWidget(parent),
      caption_(new QLabel(caption, this)),
      drives_(new DriveSelector(this)),
      path_(new QLineEdit(this)),
      lists_(new QSplitter(Qt::Vertical, this)),
      folders_(new FolderList(lists_)),
      files_(new TemplateFileList(lists_)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kLeftPx, 6, kRightPx, 4);
    layout->setSpacing(2);
    caption_->setFont(WindowFont(16, true));
    // If the caption carries a mnemonic, it moves focus to the drive selector.
    caption_->setBuddy(drives_);
    caption_->setFixedHeight(kRowPx);
    drives_->setFixedHeight(kRowPx);
    path_->setFixedHeight(kRowPx);
    path_->setPlaceholderText("Type a folder and press Enter");
    path_->setClearButtonEnabled(false);
    auto* completer = new QCompleter(path_);
    auto* model = new QFileSystemModel(completer);
    // The completer offers folders and drives only, never files; the empty root path lets it start
    // from the top of the file system.
    model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    model->setRootPath(QString());
    completer->setModel(model);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    path_->setCompleter(completer);
    layout->addWidget(caption_);
    layout->addWidget(drives_);
    layout->addSpacing(2);
    layout->addWidget(path_);
    layout->addWidget(lists_, 1);

    // Together with the two minimum heights, this keeps a drag of the border from hiding either
    // list.
    lists_->setChildrenCollapsible(false);
    lists_->setHandleWidth(kListsHandlePx);
    lists_->addWidget(folders_);
    lists_->addWidget(files_);
    folders_->setMinimumHeight(kFolderListMinPx);
    files_->setMinimumHeight(kFileListMinPx);
    // Extra height goes to the file list only; the folder list's share is set by resizeEvent.
    lists_->setStretchFactor(0, 0);
    lists_->setStretchFactor(1, 1);
    // Once this is set it stays set, and resizeEvent stops placing the border.
    connect(lists_, &QSplitter::splitterMoved, this, [this] { listsMoved_ = true; });

    connect(drives_, &DriveSelector::DriveChosen, folders_, &FolderList::SetFolder);
    connect(folders_, &FolderList::FolderChanged, this, [this](const QString& folder) {
        // The path field shows native separators, while ExpandTyped turns them back before the
        // path is checked.
        drives_->ShowFolder(folder);
        path_->setText(QDir::toNativeSeparators(folder));
        files_->SetFolder(folder);
    });
    connect(path_, &QLineEdit::returnPressed, this, &TemplateBrowser::GoToTypedPath);
}

// Until the user moves the border, the folder list keeps its 160 pixels and
// gives way only when the file list would drop below its minimum.
void TemplateBrowser::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (listsMoved_) return;
    // Example: lists 300 high with a 6-pixel handle leaves 294; 294 - 88 = 206, clamped to 160, so
    // the files get 134. At 200 high, room is 194, the folders get 106 and the files 88. At 100
    // high, the folders keep their 64 and the files still ask for 88, more than the room.
    const int room = lists_->height() - lists_->handleWidth();
    const int folders = std::clamp(room - kFileListMinPx, kFolderListMinPx, kFolderListHeightPx);
    lists_->setSizes({folders, std::max(kFileListMinPx, room - folders)});
}

void TemplateBrowser::RememberAs(const QString& key) {
    SetFolder(RememberedFolder(key));
    // Every later FolderChanged writes the folder under key, so the next opening starts there.
    connect(folders_, &FolderList::FolderChanged, this, [key](const QString& folder) { RememberFolder(key, folder); });
}

void TemplateBrowser::FocusPath() {
    path_->setFocus(Qt::ShortcutFocusReason);
    path_->selectAll();
}

void TemplateBrowser::GoToTypedPath() {
    const QString typed = ExpandTyped(path_->text());
    // Empty or blank text does nothing and shows no message.
    if (typed.isEmpty()) return;
    const QFileInfo info(typed);
    if (!info.isDir()) {
        const std::string why = info.exists() ? "it is not a folder" : "it does not exist";
        // The message quotes the text as it was typed, trimmed, not its expanded form, and focus
        // goes back to the field so it can be corrected.
        ShowModalMessage(this, "Cannot open the folder '" + path_->text().trimmed().toStdString() + "': " + why);
        FocusPath();
        return;
    }
    // absoluteFilePath makes a relative entry full before the folder list takes it.
    SetFolder(info.absoluteFilePath());
    folders_->setFocus(Qt::OtherFocusReason);
}

}  // namespace pfg
