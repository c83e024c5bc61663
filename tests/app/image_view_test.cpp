/*
 * Qt Test checks for ImageView. They cover the picture built from the document's base layer,
 * fitting large pictures while small ones stay at zoom 1.0, holding the old picture while updates
 * are locked, and zooming in steps of 1.25. The tests fill layer 0 of the view's document through
 * FillDocument, then call Update. Tests that measure fitting first show the window and wait until
 * it is exposed or active, so that the viewport has its real size.
 */
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <cmath>

#include "app/image_view.h"
#include "app_suites.h"

namespace pfg::apptest {

class ImageViewTest : public QObject {
    Q_OBJECT
private slots:
    void ShowsTheFlattenedDocumentInItsColours();
    void FitsLargePicturesAndKeepsSmallOnesAtFullSize();
    void SuspendedViewKeepsItsPictureUntilResumed();
    void WheelZoomsAndDragScrolls();
    void FitsOnResizeUntilZoomedAndFitsAgain();
};

namespace {

void FillDocument(ImageView& view, int widthPx, int heightPx, RgbColor color) {
    Layer& base = view.Document().Layers(0);
    base.Image.Allocate(widthPx, heightPx, PixelFormat::pf24RGB);
    base.Image.Fill(color);
}

}  // namespace

void ImageViewTest::ShowsTheFlattenedDocumentInItsColours() {
    ImageView view;
    FillDocument(view, 7, 5, {10, 120, 230});
    view.Update();
    QCOMPARE(view.Picture().size(), QSize(7, 5));
    QCOMPARE(view.Picture().pixelColor(6, 4), QColor(10, 120, 230));
}

void ImageViewTest::FitsLargePicturesAndKeepsSmallOnesAtFullSize() {
    ImageView view;
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    FillDocument(view, 2000, 1000, {1, 2, 3});
    view.Update();
    QVERIFY(view.Zoom() < 1.0);
    QVERIFY(2000 * view.Zoom() <= view.viewport()->width());
    // A fitted picture leaves no horizontal scroll range.
    QCOMPARE(view.horizontalScrollBar()->maximum(), 0);

    FillDocument(view, 50, 40, {1, 2, 3});
    view.Update();
    QCOMPARE(view.Zoom(), 1.0);
}

void ImageViewTest::SuspendedViewKeepsItsPictureUntilResumed() {
    ImageView view;
    FillDocument(view, 4, 4, {255, 0, 0});
    view.Update();
    view.LockUpdate();
    FillDocument(view, 6, 6, {0, 255, 0});
    view.Update();
    // While the view is locked, Update keeps the 4 x 4 picture; only UnlockUpdate brings in the 6
    // x 6 one.
    QCOMPARE(view.Picture().size(), QSize(4, 4));
    view.UnlockUpdate();
    QCOMPARE(view.Picture().size(), QSize(6, 6));
    QCOMPARE(view.Picture().pixelColor(0, 0), QColor(0, 255, 0));
}

void ImageViewTest::WheelZoomsAndDragScrolls() {
    ImageView view;
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    FillDocument(view, 250, 150, {9, 9, 9});
    view.Update();
    QCOMPARE(view.Zoom(), 1.0);

    const QPointF at(100, 80);
    QWheelEvent wheel(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view.viewport(), &wheel);
    // An angle delta of 240 is two wheel notches of 120, so the view zooms twice: 1.0 * 1.25 *
    // 1.25 = 1.5625.
    QCOMPARE(view.Zoom(), 1.25 * 1.25);
    QVERIFY(view.horizontalScrollBar()->maximum() > 0);
    // The picture's point under the mouse stays under it.
    const QPointF under = (at + QPointF(view.horizontalScrollBar()->value(), view.verticalScrollBar()->value())) / view.Zoom();
    // At zoom 1.0 the 250 x 150 picture sits centred in the 300 x 200 view with margins of 25, so
    // the mouse at (100, 80) was over picture point (75, 55). The scroll offset plus the mouse
    // position, divided by the zoom, must land there within one pixel.
    QVERIFY(std::abs(under.x() - (100 - (300 - 250) / 2)) <= 1);
    QVERIFY(std::abs(under.y() - (80 - (200 - 150) / 2)) <= 1);

    const int before = view.horizontalScrollBar()->value();
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 100));
    QTest::mouseMove(view.viewport(), QPoint(130, 100));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(130, 100));
    // Dragging the picture 20 pixels to the left scrolls the view 20 pixels to the right.
    QCOMPARE(view.horizontalScrollBar()->value(), before + 20);
}

// The view keeps a loaded picture fitted as it grows; a zoom of the user's
// holds until Ctrl+0 or a double click fits again.
void ImageViewTest::FitsOnResizeUntilZoomedAndFitsAgain() {
    ImageView view;
    view.resize(400, 300);
    view.show();
    view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    FillDocument(view, 2000, 1000, {1, 2, 3});
    view.Update();
    const double small = view.Zoom();
    QVERIFY(view.IsFitted());
    // The fit label shows the zoom as a rounded percentage; a zoom of 0.2 reads "Fit (20 %)".
    QCOMPARE(view.ZoomText(), "Fit (" + QString::number(std::lround(small * 100)) + " %)");

    view.resize(800, 600);
    // QTRY polls because the refit arrives through later events, not during resize().
    QTRY_VERIFY(view.Zoom() > small);
    const double large = view.Zoom();
    QVERIFY(2000 * large <= view.viewport()->width());

    QTest::keyClick(&view, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(view.Zoom(), large * 1.25);
    QVERIFY(!view.IsFitted());
    QVERIFY(view.ZoomText().startsWith("Zoom "));
    view.resize(400, 300);
    QTRY_COMPARE(view.width(), 400);
    // A user zoom survives the window shrinking again: the zoom is still large * 1.25.
    QCOMPARE(view.Zoom(), large * 1.25);

    // The scroll bars go once the picture fits, and the fit follows the room they leave.
    QTest::keyClick(&view, Qt::Key_0, Qt::ControlModifier);
    QVERIFY(view.IsFitted());
    QTRY_COMPARE(view.Zoom(), small);

    QTest::keyClick(&view, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(view.Zoom(), small / 1.25);
    // A double click anywhere in the viewport returns to fitting, just as Ctrl+0 does.
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    QVERIFY(view.IsFitted());
    QTRY_COMPARE(view.Zoom(), small);
}

}  // namespace pfg::apptest

int RunImageViewTests(int argc, char** argv) {
    pfg::apptest::ImageViewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "image_view_test.moc"
