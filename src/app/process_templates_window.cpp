/*
 * Builds the modal Process Templates dialog: two template browsers, each remembering its own
 * folder, beside a spread panel with the start button and an image view. A click gathers both
 * folders and file lists into a SpreadBatch and runs ProcessTemplates on this thread through
 * ProcessTemplatesHooks, with BatchButton guarding starts, stops and closes. The floating message
 * label lies outside the layout and is re-centred on every resize. The output-folder question goes
 * through the AskOutputFolder function set in the constructor.
 */
#include "app/process_templates_window.h"

#include <QDir>
#include <QFileDialog>
#include <QShortcut>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <exception>

#include "app/message_box.h"
#include "app/path_text.h"
#include "app/process_templates_hooks.h"
#include "app/window_fonts.h"
#include "app/window_placement.h"
#include "app/window_settings.h"
#include "spreads/process_templates.h"

namespace pfg {

namespace {

constexpr int kClientWidthPx = 733;
constexpr int kClientHeightPx = 496;
constexpr int kColumnWidthPx = 200;
constexpr int kSplitterPx = 8;
constexpr QSize kMessagePanel{695, 41};
constexpr QColor kSpreadViewBackground{128, 128, 128};

}  // namespace

// Every control below is owned by its Qt parent.
TfrmProcessTemplates::TfrmProcessTemplates(const QString& installFolder, QWidget* parent)
    : QDialog(parent), installFolder_(installFolder) {
    // The hooks call whatever AskOutputFolder holds; by default that is the folder dialog below,
    // which captures this.
    AskOutputFolder = [this](const std::filesystem::path& initial) { return AskWithDialog(initial); };
    setWindowTitle("Process Templates");
    setModal(true);
    setFont(WindowFont(11));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    BuildColumns();
    BuildProgressPanel();
    layout->addWidget(splitterColumns, 1);
    layout->addWidget(pnlProgress);
    // pnlMsg is built after the layout is filled and never added to it, so it floats over the
    // columns at the place FormResize gives it.
    BuildMessagePanel();
    resize(kClientWidthPx, kClientHeightPx);
    CentreOnScreen(*this);
    // Each column remembers its folder under its own key, so the left and right folders are kept
    // separately.
    pnlSource->RememberAs(kLeftFolderKey);
    pnlRightTemplates->RememberAs(kRightFolderKey);
    // Ctrl+L types into the column the user is in, the left one otherwise.
    auto* path = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
    connect(path, &QShortcut::activated, this, [this] {
        // When nothing has focus, isAncestorOf is given null and returns false, so the left column
        // is chosen.
        const bool right = pnlRightTemplates->isAncestorOf(focusWidget());
        (right ? pnlRightTemplates : pnlSource)->FocusPath();
    });
}

void TfrmProcessTemplates::BuildColumns() {
    splitterColumns = new QSplitter(Qt::Horizontal, this);
    splitterColumns->setHandleWidth(kSplitterPx);
    splitterColumns->setChildrenCollapsible(false);

    pnlSource = new TemplateBrowser("Left Templates", splitterColumns);
    pnlSource->setObjectName("pnlSource");
    drvLeftTemplates = pnlSource->Drives();
    edtLeftTemplates = pnlSource->Path();
    edtLeftTemplates->setObjectName("edtLeftTemplates");
    dirLeftTemplates = pnlSource->Folders();
    flbLeftTemplates = pnlSource->Files();
    drvLeftTemplates->setObjectName("drvLeftTemplates");
    dirLeftTemplates->setObjectName("dirLeftTemplates");
    flbLeftTemplates->setObjectName("flbLeftTemplates");

    pnlRightTemplates = new TemplateBrowser("Right Templates", splitterColumns);
    pnlRightTemplates->setObjectName("pnlRightTemplates");
    drvRightTemplates = pnlRightTemplates->Drives();
    edtRightTemplates = pnlRightTemplates->Path();
    edtRightTemplates->setObjectName("edtRightTemplates");
    dirRightTemplates = pnlRightTemplates->Folders();
    flbRightTemplates = pnlRightTemplates->Files();
    drvRightTemplates->setObjectName("drvRightTemplates");
    dirRightTemplates->setObjectName("dirRightTemplates");
    flbRightTemplates->setObjectName("flbRightTemplates");

    BuildSpreadPanel();
    // Both columns keep at least 100 px, and with collapsing off the splitter cannot hide either
    // one.
    for (QWidget* column : {static_cast<QWidget*>(pnlSource), static_cast<QWidget*>(pnlRightTemplates)}) {
        column->setMinimumWidth(kColumnWidthPx / 2);
    }
    splitterColumns->setStretchFactor(2, 1);
    // The spread panel, at index 2 and the only one that stretches, starts at 733 - 2 × (200 + 8)
    // = 317 px.
    splitterColumns->setSizes({kColumnWidthPx, kColumnWidthPx, kClientWidthPx - 2 * (kColumnWidthPx + kSplitterPx)});
}

void TfrmProcessTemplates::BuildSpreadPanel() {
    pnlSpread = new QWidget(splitterColumns);
    pnlSpread->setObjectName("pnlSpread");
    auto* layout = new QVBoxLayout(pnlSpread);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    cmdProcessTemplates = new QPushButton("Process Templates", pnlSpread);
    // BatchButton takes this button and its idle caption before the click is connected.
    batchButton_ = std::make_unique<BatchButton>(*cmdProcessTemplates, "Process Templates");
    cmdProcessTemplates->setObjectName("cmdProcessTemplates");
    cmdProcessTemplates->setFixedSize(145, 41);
    layout->addWidget(cmdProcessTemplates, 0, Qt::AlignLeft | Qt::AlignTop);
    ivSpread = new ImageView(pnlSpread);
    ivSpread->setObjectName("ivSpread");
    ivSpread->SetBackground(kSpreadViewBackground);
    layout->addWidget(ivSpread, 1);
    connect(cmdProcessTemplates, &QPushButton::clicked, this, &TfrmProcessTemplates::cmdProcessTemplatesClick);
    connect(ivSpread, &ImageView::Progress, this, &TfrmProcessTemplates::ivSpreadProgress);
    connect(ivSpread, &ImageView::FinishWork, this, &TfrmProcessTemplates::ivSpreadFinishWork);
}

void TfrmProcessTemplates::BuildMessagePanel() {
    pnlMsg = new QLabel(this);
    pnlMsg->setObjectName("pnlMsg");
    pnlMsg->setFont(WindowFont(13, true));
    pnlMsg->setAlignment(Qt::AlignCenter);
    pnlMsg->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pnlMsg->setLineWidth(2);
    pnlMsg->setAutoFillBackground(true);
    // The 695 × 41 panel keeps this size; FormResize only moves it.
    pnlMsg->resize(kMessagePanel);
    pnlMsg->hide();
}

void TfrmProcessTemplates::BuildProgressPanel() {
    pnlProgress = new QWidget(this);
    pnlProgress->setObjectName("pnlProgress");
    pnlProgress->setFixedHeight(16);
    auto* layout = new QVBoxLayout(pnlProgress);
    layout->setContentsMargins(0, 0, 0, 0);
    ProgressBar1 = new QProgressBar(pnlProgress);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    layout->addWidget(ProgressBar1);
}

// Opens at the output folder chosen last time while it exists.
std::optional<std::filesystem::path> TfrmProcessTemplates::AskWithDialog(const std::filesystem::path& initialFolder) {
    // RememberedFolder falls back to the batch's initial folder, which is passed in as text.
    const QString start = RememberedFolder(kOutputFolderKey, FromPath(initialFolder));
    const QString folder = QFileDialog::getExistingDirectory(this, "Select Output Folder", start, QFileDialog::ShowDirsOnly);
    // A cancelled dialog returns nullopt and leaves the remembered folder unchanged.
    if (folder.isEmpty()) return std::nullopt;
    RememberFolder(kOutputFolderKey, folder);
    return ToPath(folder);
}

void TfrmProcessTemplates::cmdProcessTemplatesClick() {
    if (!batchButton_->Start()) return;
    try {
        // The hooks are built inside the try, so they are destroyed before the error box appears.
        ProcessTemplatesHooks hooks(*this, *batchButton_);
        SpreadBatch batch;
        batch.installFolder = ToPath(installFolder_);
        batch.leftFolder = ToPath(dirLeftTemplates->Folder());
        batch.leftNames = flbLeftTemplates->Names();
        batch.rightFolder = ToPath(dirRightTemplates->Folder());
        batch.rightNames = flbRightTemplates->Names();
        batch.stop = batchButton_->Stop();
        // The spread document holds the last flattened spread; show it.
        if (ProcessTemplates(batch, hooks).end != BatchEnd::EndedEarly) ivSpread->Update();
    } catch (const std::exception& e) {
        // An exception skips the summary that would hide the message panel, so the panel is hidden
        // here before the error is shown.
        pnlMsg->hide();
        ShowModalMessage(this, e.what());
    }
    // A close asked for during the run is carried out now, and it goes back through reject and
    // MayClose.
    if (batchButton_->Finish()) close();
}

// QDialog routes a close, Escape and its own closeEvent through reject().
void TfrmProcessTemplates::reject() {
    // When MayClose refuses, the dialog stays open and the batch keeps running.
    if (batchButton_->MayClose(*this)) QDialog::reject();
}

// Loads and saves run without pumping messages; see TfrmMain::ivMainProgress.
void TfrmProcessTemplates::ivSpreadProgress(int percent) {
    ProgressBar1->setValue(percent);
    ProgressBar1->repaint();
}

void TfrmProcessTemplates::ivSpreadFinishWork() { ProgressBar1->setValue(0); }

void TfrmProcessTemplates::FormResize() {
    // A minimized dialog has no useful size to centre on, so the panel stays where it is.
    if (isMinimized()) return;
    const QSize outer = frameGeometry().size();
    // The offsets are taken from the outer frame size and the panel's own size.
    pnlMsg->move(CentredOffset(outer.width(), pnlMsg->width()), CentredOffset(outer.height(), pnlMsg->height()));
}

void TfrmProcessTemplates::resizeEvent(QResizeEvent* event) {
    // The base handler runs first, then the message panel follows the new size.
    QDialog::resizeEvent(event);
    FormResize();
}

}  // namespace pfg
