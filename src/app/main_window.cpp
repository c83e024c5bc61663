/*
 * Builds the main window from four stacked panels and runs the Prepare Templates batch on the
 * image view's document. The constructor builds the panels in an order that later steps depend on,
 * then places the window. A click starts the batch through BatchButton, which also decides whether
 * Escape or a close may interrupt it. The batch runs on this thread and reaches the window only
 * through MainWindowHooks. installFolder_ holds the studio folder with a trailing slash; the
 * batch, the context menu, the About box and the spread window read it, and only SetStudioFolder
 * changes it.
 */
#include "app/main_window.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QShortcut>
#include <QUrl>
#include <QVBoxLayout>
#include <exception>

#include "app/main_window_hooks.h"
#include "app/message_box.h"
#include "app/path_text.h"
#include "app/process_templates_window.h"
#include "app/window_fonts.h"
#include "app/window_placement.h"
#include "app/window_settings.h"
#include "preparation/prepare_templates.h"
#include "studio/chosen_studio_folder.h"
#include "studio/program_version.h"
#include "studio/studio_first_use.h"

namespace pfg {

namespace {

constexpr int kClientWidthPx = 773;
constexpr int kClientHeightPx = 496;
constexpr int kSourceWidthPx = 200;
constexpr int kSplitterPx = 8;
constexpr QColor kViewBackground{222, 227, 243};

}  // namespace

// Every control below is owned by its Qt parent.
TfrmMain::TfrmMain(const QString& installFolder, QWidget* parent)
    : QWidget(parent), installFolder_(installFolder) {
    setWindowTitle("Quorvel pro - Plateforge -");
    setFont(WindowFont(11));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The source panel comes first because the studio line reads ivMain's zoom text and the
    // shortcuts connect to pnlSource; the button panel makes batchButton_ before the shortcuts use
    // it.
    BuildSourcePanel();
    BuildButtonPanel();
    BuildStudioLine();
    BuildProgressPanel();
    BuildContextMenu();
    // Only the source panel stretches, so extra height goes to the browser and view while the
    // fixed-height button, studio and progress panels keep their size; addWidget order is top to
    // bottom.
    layout->addWidget(Panel2, 1);
    layout->addWidget(Panel3);
    layout->addWidget(pnlStatus);
    layout->addWidget(Panel1);
    BuildKeys();
    // The default size and centring come first, so that RestoreGeometry, run last, has the final
    // say over the window's placement.
    resize(kClientWidthPx, kClientHeightPx);
    CentreOnScreen(*this);
    RestoreGeometry(*this, kMainGeometryKey);
    pnlSource->RememberAs(kTemplateFolderKey);
}

void TfrmMain::BuildKeys() {
    auto* path = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
    connect(path, &QShortcut::activated, pnlSource, &TemplateBrowser::FocusPath);
    auto* stop = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // batchButton_ is read only when Escape is pressed, and it exists by then because
    // BuildButtonPanel runs before BuildKeys.
    connect(stop, &QShortcut::activated, this, [this] { batchButton_->AskToStop(*this); });
}

void TfrmMain::BuildSourcePanel() {
    Panel2 = new QWidget(this);
    Panel2->setObjectName("Panel2");
    auto* layout = new QHBoxLayout(Panel2);
    layout->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Horizontal, Panel2);
    Splitter1->setObjectName("Splitter1");
    Splitter1->setHandleWidth(kSplitterPx);
    Splitter1->setChildrenCollapsible(false);
    layout->addWidget(Splitter1);

    pnlSource = new TemplateBrowser("Template Source", Splitter1);
    pnlSource->setObjectName("pnlSource");
    // Because children cannot collapse, this 100 px minimum keeps the splitter from squeezing the
    // browser out of sight.
    pnlSource->setMinimumWidth(kSourceWidthPx / 2);
    Label1 = pnlSource->Caption();
    Label1->setObjectName("Label1");
    drvSrc = pnlSource->Drives();
    drvSrc->setObjectName("drvSrc");
    edtSrc = pnlSource->Path();
    edtSrc->setObjectName("edtSrc");
    dirSrc = pnlSource->Folders();
    dirSrc->setObjectName("dirSrc");
    flbSrc = pnlSource->Files();
    flbSrc->setObjectName("flbSrc");

    ivMain = new ImageView(Splitter1);
    ivMain->setObjectName("ivMain");
    ivMain->SetBackground(kViewBackground);
    connect(ivMain, &ImageView::Progress, this, &TfrmMain::ivMainProgress);
    connect(ivMain, &ImageView::FinishWork, this, &TfrmMain::ivMainFinishWork);
    connect(ivMain, &ImageView::ZoomChanged, this, [this] { lblZoom->setText(ivMain->ZoomText()); });

    Splitter1->addWidget(pnlSource);
    Splitter1->addWidget(ivMain);
    Splitter1->setStretchFactor(1, 1);
    // The view starts at 773 - 200 - 8 = 565 px beside the 200 px browser, and its stretch factor
    // makes it take any later change in width.
    Splitter1->setSizes({kSourceWidthPx, kClientWidthPx - kSourceWidthPx - kSplitterPx});
}

void TfrmMain::BuildButtonPanel() {
    Panel3 = new QWidget(this);
    Panel3->setObjectName("Panel3");
    // Panel3 has no layout, so its children sit at fixed pixel positions inside this 43 px strip;
    // the status label starts just right of the button's edge at 9 + 120 = 129 px.
    Panel3->setFixedHeight(43);
    cmdPrepareTemplates = new QPushButton("Prepare Templates", Panel3);
    cmdPrepareTemplates->setObjectName("cmdPrepareTemplates");
    cmdPrepareTemplates->setGeometry(9, 5, 120, 30);
    cmdPrepareTemplates->setAutoDefault(true);  // Enter presses it when it has the focus
    lblProcessStatus = new QLabel(Panel3);
    lblProcessStatus->setObjectName("lblProcessStatus");
    lblProcessStatus->setFont(WindowFont(12, true));
    lblProcessStatus->move(135, 11);
    lblProcessStatus->resize(600, 20);
    cmdProcessThumbnails = new QPushButton("Process Templates", Panel3);
    cmdProcessThumbnails->setObjectName("cmdProcessThumbnails");
    cmdProcessThumbnails->setGeometry(448, 5, 120, 30);
    cmdProcessThumbnails->hide();  // the spread window is not offered to the user
    // BatchButton drives this button during a run and is given the caption to show when idle; it
    // must exist before any click or close reaches the window.
    batchButton_ = std::make_unique<BatchButton>(*cmdPrepareTemplates, "Prepare Templates");
    connect(cmdPrepareTemplates, &QPushButton::clicked, this, &TfrmMain::cmdPrepareTemplatesClick);
    connect(cmdProcessThumbnails, &QPushButton::clicked, this, &TfrmMain::cmdProcessThumbnailsClick);
}

void TfrmMain::BuildStudioLine() {
    pnlStatus = new QWidget(this);
    pnlStatus->setObjectName("pnlStatus");
    auto* layout = new QHBoxLayout(pnlStatus);
    layout->setContentsMargins(0, 0, 0, 0);
    lblStudioFolder = new QLabel(pnlStatus);
    lblStudioFolder->setObjectName("lblStudioFolder");
    lblStudioFolder->setContentsMargins(9, 0, 9, 2);
    // A long path is cut at the window's edge rather than widening the window.
    lblStudioFolder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    ShowStudioFolder();
    lblZoom = new QLabel(ivMain->ZoomText(), pnlStatus);
    lblZoom->setObjectName("lblZoom");
    lblZoom->setContentsMargins(9, 0, 9, 2);
    layout->addWidget(lblStudioFolder, 1);
    layout->addWidget(lblZoom);
}

void TfrmMain::ShowStudioFolder() {
    // Native separators show the path as the platform writes it, and the tooltip carries the whole
    // path for when the label is cut.
    lblStudioFolder->setText("Studio folder: " + QDir::toNativeSeparators(installFolder_));
    lblStudioFolder->setToolTip(QDir::toNativeSeparators(installFolder_));
}

void TfrmMain::BuildContextMenu() {
    setContextMenuPolicy(Qt::ActionsContextMenu);
    actOpenStudioFolder = new QAction("Open studio folder", this);
    actChooseStudioFolder = new QAction("Choose studio folder\u2026", this);
    actAbout = new QAction("About Plateforge", this);
    // The spread window's own button stays hidden; this is the way to it.
    actProcessTemplates = new QAction("Process Templates\u2026", this);
    actProcessTemplates->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    connect(actProcessTemplates, &QAction::triggered, this, &TfrmMain::cmdProcessThumbnailsClick);
    connect(actOpenStudioFolder, &QAction::triggered, this, &TfrmMain::OpenStudioFolder);
    connect(actChooseStudioFolder, &QAction::triggered, this, &TfrmMain::ChooseStudioFolder);
    connect(actAbout, &QAction::triggered, this, &TfrmMain::ShowAbout);
    addActions({actProcessTemplates, actOpenStudioFolder, actChooseStudioFolder, actAbout});
}

void TfrmMain::BuildProgressPanel() {
    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFixedHeight(15);
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(0, 0, 0, 0);
    ProgressBar1 = new QProgressBar(Panel1);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    layout->addWidget(ProgressBar1);
}

void TfrmMain::cmdPrepareTemplatesClick() {
    if (!batchButton_->Start()) return;
    try {
        // The hooks live inside the try, so their destructor releases suspended view updates
        // before the error box or Finish runs, even when PrepareTemplates throws.
        MainWindowHooks hooks(*this, *batchButton_);
        PrepareInputs inputs;
        inputs.installFolder = ToPath(installFolder_);
        inputs.sourceFolder = ToPath(dirSrc->Folder());
        inputs.sourceNames = flbSrc->Names();
        inputs.stop = batchButton_->Stop();
        // PrepareTemplates runs on this thread, so the window reacts to clicks, Escape or a close
        // during the batch only when the hooks pump messages.
        PrepareTemplates(ivMain->Document(), inputs, hooks);
    } catch (const std::exception& e) {
        ShowModalMessage(this, e.what());
    }
    // A close asked for during the run is carried out here, once the batch has finished, and
    // close() goes back through closeEvent.
    if (batchButton_->Finish()) close();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // Geometry is saved only when the close goes ahead; an ignored close leaves the window and the
    // batch running.
    if (batchButton_->MayClose(*this)) {
        RememberGeometry(*this, kMainGeometryKey);
        QWidget::closeEvent(event);
    } else {
        event->ignore();
    }
}

void TfrmMain::cmdProcessThumbnailsClick() {
    // The dialog is modal and local: it gets the studio folder as it is now and is destroyed when
    // exec returns.
    TfrmProcessTemplates window(installFolder_, this);
    window.exec();
}

// Loads and saves run without pumping messages, so the bar paints at once or
// the user would only ever see it at 0.
void TfrmMain::ivMainProgress(int percent) {
    ProgressBar1->setValue(percent);
    ProgressBar1->repaint();
}

void TfrmMain::ivMainFinishWork() { ProgressBar1->setValue(0); }

void TfrmMain::FormActivate() {}

void TfrmMain::OpenStudioFolder() {
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(installFolder_))) {
        ShowModalMessage(this, "cannot open the studio folder '" + installFolder_.toStdString() +
                                   "' in a file manager");
    }
}

void TfrmMain::ChooseStudioFolder() {
    const QString folder = QFileDialog::getExistingDirectory(this, "Choose studio folder", installFolder_);
    // An empty result means the dialog was cancelled, so the current studio folder stays.
    if (!folder.isEmpty()) SetStudioFolder(folder);
}

void TfrmMain::SetStudioFolder(const QString& folder) {
    // If either step throws, the error is shown and installFolder_ and the label keep the old
    // folder, while any subfolders already made stay on disk.
    try {
        studio::MakeStudioSubfolders(ToPath(folder));
        studio::RememberStudioFolder(ToPath(folder));
    } catch (const std::exception& e) {
        ShowModalMessage(this, e.what());
        return;
    }
    // This keeps installFolder_ ending in a slash, like InstallFolder(): "D:/Albums" becomes
    // "D:/Albums/", while a returned "D:/" is left as it is.
    installFolder_ = folder.endsWith('/') ? folder : folder + '/';
    ShowStudioFolder();
}

void TfrmMain::ShowAbout() {
    // Lines are separated by \r as in the batches' messages, and MessageText turns them into line
    // breaks.
    ShowModalMessage(this, std::string("Plateforge ") + studio::ProgramVersion() +
                               "\rPrepares photo-album page templates and their previews.\rStudio folder: " +
                               installFolder_.toStdString(),
                     QMessageBox::Information);
}

bool TfrmMain::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) FormActivate();
    return QWidget::event(event);
}

}  // namespace pfg
