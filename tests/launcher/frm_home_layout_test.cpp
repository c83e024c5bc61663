/*
 * Checks the home form's caption, fixed size, window flags, font, centring, icon, the five buttons
 * inside Frame3 and the twips-to-pixels conversion. Expected rectangles are written at 96 dots per
 * inch and scaled by AtScreenDpi to the primary screen, so the same numbers hold at any setting.
 * Each test builds its own form over a RecordingAutomation.
 */
#include "frm_home.h"
#include "launcher_suites.h"
#include "recording_automation.h"
#include "twips.h"

#include <QFrame>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <cmath>

using pfg::scriptdeck::TfrmHome;
using pfg::scriptdeck::TwipsToPixels;
using pfg::scriptdeck::test::RecordingAutomation;

namespace {

// Pixel rectangles at 96 dots per inch, scaled edge by edge to the screen.
QRect AtScreenDpi(QRect at96) {
    const double scale = QGuiApplication::primaryScreen()->logicalDotsPerInch() / 96.0;
    // Left, top, right and bottom are rounded separately and the size is taken from rounded edges.
    // At 144 dpi (scale 1.5), QRect(15, 12, 93, 32) gets left lround(22.5) = 23 and right
    // lround(108 * 1.5) = 162, so width 139. Rounding the width on its own would give
    // lround(139.5) = 140.
    const auto edge = [scale](int px) { return static_cast<int>(std::lround(px * scale)); };
    const int left = edge(at96.left());
    const int top = edge(at96.top());
    return {left, top, edge(at96.left() + at96.width()) - left, edge(at96.top() + at96.height()) - top};
}

}  // namespace

class FrmHomeLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void captionIsNameAndBlanks();
    void windowHasFixedSizeAndNoMaximise();
    void windowOpensCentredWithItsIcon();
    void frameHoldsButtonsAtTheirPlaces_data();
    void frameHoldsButtonsAtTheirPlaces();
    void twipsScaleWithDpi_data();
    void twipsScaleWithDpi();
};

void FrmHomeLayoutTest::captionIsNameAndBlanks() {
    RecordingAutomation automation;
    TfrmHome form(automation);
    QCOMPARE(form.objectName(), QStringLiteral("frmHome"));
    const QString caption = form.windowTitle();
    // The ten-character name "Scriptdeck" followed by exactly 292 blanks. The space in the
    // startsWith check is the first of them.
    QCOMPARE(caption.size(), 10 + 292);
    QVERIFY(caption.startsWith(QStringLiteral("Scriptdeck ")));
    QCOMPARE(caption.mid(10), QString(292, u' '));
}

void FrmHomeLayoutTest::windowHasFixedSizeAndNoMaximise() {
    RecordingAutomation automation;
    TfrmHome form(automation);
    // 2565 by 1755 twips divided by 15 gives 171 by 117 pixels at 96 dpi.
    const QSize client = AtScreenDpi(QRect(0, 0, 171, 117)).size();
    QCOMPARE(form.size(), client);
    // Equal minimum, maximum and current sizes leave the window no room to be resized.
    QCOMPARE(form.minimumSize(), client);
    QCOMPARE(form.maximumSize(), client);

    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QCOMPARE(form.font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(form.font().pointSizeF(), 8.25);
}

void FrmHomeLayoutTest::windowOpensCentredWithItsIcon() {
    RecordingAutomation automation;
    TfrmHome form(automation);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QPoint screenCentre = form.screen()->availableGeometry().center();
    // A tolerance of 2 in Manhattan length allows for rounding when the window's size is odd.
    QVERIFY2((form.geometry().center() - screenCentre).manhattanLength() <= 2,
             qPrintable(QStringLiteral("window centre %1,%2, screen centre %3,%4")
                            .arg(form.geometry().center().x())
                            .arg(form.geometry().center().y())
                            .arg(screenCentre.x())
                            .arg(screenCentre.y())));
    QVERIFY(!form.windowIcon().isNull());
    QVERIFY(!form.windowIcon().pixmap(32, 32).isNull());
}

void FrmHomeLayoutTest::frameHoldsButtonsAtTheirPlaces_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("at96");

    // Twips divided by 15; Stemp's top of 712 twips rounds down to 47.
    QTest::newRow("Command4") << "Command4" << "Photo Se..." << QRect(15, 12, 93, 32);
    QTest::newRow("Command5") << "Command5" << "Crop" << QRect(113, 12, 45, 67);
    // 712 / 15 = 47.47, so the top is 47.
    QTest::newRow("Command21") << "Command21" << "Stemp" << QRect(15, 47, 93, 32);
    QTest::newRow("Command3") << "Command3" << "Set All Layer" << QRect(15, 83, 93, 32);
    QTest::newRow("Command6") << "Command6" << "Up" << QRect(113, 83, 45, 32);
}

void FrmHomeLayoutTest::frameHoldsButtonsAtTheirPlaces() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, at96);

    RecordingAutomation automation;
    TfrmHome form(automation);
    auto* frame = form.findChild<QFrame*>(QStringLiteral("Frame3"));
    QVERIFY(frame != nullptr);
    QCOMPARE(frame->parentWidget(), &form);
    // The frame sits at (-1, -7) at 96 dpi (-105 twips) and is 172 by 199, larger than the 171 by
    // 117 form that holds it.
    QCOMPARE(frame->geometry(), AtScreenDpi(QRect(-1, -7, 172, 199)));

    auto* button = form.findChild<QPushButton*>(name);
    QVERIFY(button != nullptr);
    QCOMPARE(button->parentWidget(), frame);
    QCOMPARE(button->text(), caption);
    QCOMPARE(button->geometry(), AtScreenDpi(at96));
    // The whole form holds exactly these five buttons.
    QCOMPARE(form.findChildren<QPushButton*>().size(), 5);
}

void FrmHomeLayoutTest::twipsScaleWithDpi_data() {
    QTest::addColumn<int>("twips");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<int>("pixels");

    QTest::newRow("client width at 96") << 2565 << 96.0 << 171;
    QTest::newRow("negative offset at 96") << -105 << 96.0 << -7;
    // 712 * 96 / 1440 = 47.47, which rounds down.
    QTest::newRow("712 at 96 rounds down") << 712 << 96.0 << 47;
    QTest::newRow("client width at 144") << 2565 << 144.0 << 257;  // 256.5 rounds up
    QTest::newRow("negative half at 144") << -15 << 144.0 << -2;   // -1.5 mirrors 1.5
    // 1755 * 120 / 1440 = 146.25, which gives 146.
    QTest::newRow("client height at 120") << 1755 << 120.0 << 146;
}

void FrmHomeLayoutTest::twipsScaleWithDpi() {
    QFETCH(int, twips);
    QFETCH(double, dpi);
    QFETCH(int, pixels);
    QCOMPARE(TwipsToPixels(twips, dpi), pixels);
}

// Called from the launcher test program's suite table.
int RunFrmHomeLayoutTests(int argc, char** argv) {
    FrmHomeLayoutTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "frm_home_layout_test.moc"
