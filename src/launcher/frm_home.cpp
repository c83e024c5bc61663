#include "frm_home.h"

#include "script_click.h"
#include "script_path.h"
#include "twips.h"

#include <QAction>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>

#include "studio/program_version.h"

namespace pfg::scriptdeck {
namespace {

// A fixed single border: title, system menu, minimise and close, no maximise.
constexpr Qt::WindowFlags kWindowFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                         Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                         Qt::WindowCloseButtonHint;

QFont WindowFont() {
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    return font;
}

}  // namespace

TfrmHome::TfrmHome(AutomationFactory& automation, QString installFolder, QWidget* parent)
    : QWidget(parent, kWindowFlags), automation_(automation), installFolder_(std::move(installFolder)) {
    setObjectName(QStringLiteral("frmHome"));
    setWindowTitle(Caption());
    setWindowIcon(QIcon(QStringLiteral(":/scriptdeck/scriptdeck.png")));
    setFont(WindowFont());
    // Qt already scales logical pixels by the screen's device pixel ratio; the
    // logical dots per inch carry whatever scaling that ratio leaves out.
    const double dotsPerInch = screen()->logicalDotsPerInch();
    setFixedSize(ToPixels(kClientSize, dotsPerInch));
    BuildControls(dotsPerInch);
    CenterOnScreen();
    // The About text is the only thing the window offers beyond its buttons.
    auto* about = new QAction(QStringLiteral("About Scriptdeck"), this);
    connect(about, &QAction::triggered, this, [this] {
        QMessageBox::about(this, QStringLiteral("Scriptdeck"), AboutText(installFolder_));
    });
    addAction(about);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

QString TfrmHome::AboutText(const QString& installFolder) {
    return QStringLiteral("Scriptdeck ") + QString::fromLatin1(studio::ProgramVersion()) +
           QStringLiteral("\nRuns the scripts of ") + ScriptPath(installFolder, QStringLiteral("\\Data")) +
           QStringLiteral(" in Adobe Photoshop.");
}

QString TfrmHome::Caption() {
    return QStringLiteral("Scriptdeck") + QString(kCaptionBlanks, u' ');
}

void TfrmHome::BuildControls(double dotsPerInch) {
    // Frame3 reaches past the client area on every side but the left, so its
    // border was never seen; it only groups the buttons.
    frame3_.setParent(this);
    frame3_.setObjectName(QStringLiteral("Frame3"));
    frame3_.setFrameShape(QFrame::NoFrame);
    frame3_.setGeometry(ToPixels(kFrame3Bounds, dotsPerInch));

    const std::vector<ScriptButton>& table = ScriptButtons();
    for (std::size_t i = 0; i < buttons_.size() && i < table.size(); ++i) {
        QPushButton& button = buttons_[i];
        const ScriptButton& entry = table[i];
        button.setParent(&frame3_);
        button.setObjectName(entry.name);
        button.setText(entry.caption);
        button.setGeometry(ToPixels(entry.bounds, dotsPerInch));
        connect(&button, &QPushButton::clicked, this, [this, &entry] { ButtonClick(entry); });
    }
}

void TfrmHome::CenterOnScreen() {
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen()->availableGeometry()));
}

void TfrmHome::ButtonClick(const ScriptButton& button) {
    RunScriptClick({automation_, photoshop_, installFolder_, [] { QCoreApplication::processEvents(); }}, button);
}

}  // namespace pfg::scriptdeck
