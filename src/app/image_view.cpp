/*
 * Holds a LayeredDocument, flattens it through DrawLayers into a cached QImage, and paints that
 * image scaled by zoom_: centred when it is smaller than the viewport, offset by the scroll bars
 * when it is larger. Update redraws and fits, and LockUpdate and UnlockUpdate defer it. Fit,
 * SetZoom, the wheel and the keys change zoom_ and fitted_, then recompute the scroll ranges
 * before setting positions, since setValue clamps to the current range. Resizes fit again only
 * while fitted_ holds.
 */
#include "app/image_view.h"

#include <QAction>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <memory>

#include "imaging/layer_drawing.h"
#include "io/core_count.h"

namespace pfg {

namespace {

constexpr double kMinZoom = 0.02;
constexpr double kMaxZoom = 32.0;
constexpr double kWheelStep = 1.25;
constexpr int kShadowPx = 4;
// Room around a fitted picture so that its edges and shadow stay visible.
constexpr int kFitMarginPx = 8;

// The core's canvas holds blue, green, red bytes per pixel: QImage's BGR888.
// The picture keeps the canvas's own pixels rather than a copy of them.
QImage ToQImage(LayerImage canvas) {
    // An empty canvas gives a null QImage, which the painting and zoom code treat as no picture.
    if (canvas.IsEmpty()) return {};
    // Qt's cleanup hook becomes the canvas's one owner once the image exists.
    auto owner = std::make_unique<LayerImage>(std::move(canvas));
    LayerImage& pixels = *owner;
    return QImage(
        pixels.Pixels().data(), pixels.Width(), pixels.Height(), static_cast<qsizetype>(pixels.RowBytes()),
        QImage::Format_BGR888, [](void* held) { delete static_cast<LayerImage*>(held); }, owner.release());
}

}  // namespace

ImageView::ImageView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    viewport()->setMouseTracking(false);
    document_.SetEvents(this);
    // One page at a time in the window: its loads may use every core.
    document_.Params().PSD_Threads = CoreCount();
    AddZoomKeys();
}

// The keys work anywhere in the window: each window has one view.
void ImageView::AddZoomKeys() {
    const auto add = [this](QList<QKeySequence> keys, void (ImageView::*slot)()) {
        auto* action = new QAction(this);  // owned by the view
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, slot);
        addAction(action);
    };
    add({QKeySequence(Qt::CTRL | Qt::Key_0)}, &ImageView::Fit);
    add({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)}, &ImageView::ZoomIn);
    add({QKeySequence::ZoomOut}, &ImageView::ZoomOut);
}

void ImageView::SetBackground(QColor color) {
    background_ = color;
    // Only the viewport repaints here; the cached picture was flattened with the old document
    // background, which takes effect at the next Update.
    document_.Background = RgbColor{static_cast<std::uint8_t>(color.red()),
                                    static_cast<std::uint8_t>(color.green()),
                                    static_cast<std::uint8_t>(color.blue())};
    viewport()->update();
}

void ImageView::Update() {
    // While locked, the request is only remembered.
    if (lockCount_ > 0) {
        updatePending_ = true;
        return;
    }
    updatePending_ = false;
    // Every redraw ends in Fit, so a zoom the user chose is dropped on each update.
    picture_ = ToQImage(DrawLayers(document_, DocumentPage(document_), CoreCount()));
    Fit();
}

void ImageView::LockUpdate() { ++lockCount_; }

void ImageView::UnlockUpdate() {
    // An unlock without a matching lock is ignored, so the count never goes below zero.
    if (lockCount_ == 0) return;
    if (--lockCount_ == 0 && updatePending_) Update();
    // Repaints even while still locked or when nothing was pending.
    viewport()->update();
}

void ImageView::Fit() {
    double zoom = 1.0;
    if (!picture_.isNull()) {
        // For example, with an 800 by 600 viewport the area is 780 by 580; a 1560 by 1160 picture
        // gets min(1, 0.5, 0.5) = 0.5, and a 300 by 200 picture stays at 1.0.
        const QSize area = viewport()->size() - QSize(2 * kFitMarginPx + kShadowPx, 2 * kFitMarginPx + kShadowPx);
        zoom = std::min({1.0, double(area.width()) / picture_.width(), double(area.height()) / picture_.height()});
        // A tiny viewport can make the area negative; this floor keeps the zoom positive.
        zoom = std::max(zoom, kMinZoom);
    }
    zoom_ = zoom;
    fitted_ = true;
    UpdateScrollBars();
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    viewport()->update();
    emit ZoomChanged();
}

void ImageView::ZoomIn() { SetZoom(zoom_ * kWheelStep, viewport()->rect().center()); }

void ImageView::ZoomOut() { SetZoom(zoom_ / kWheelStep, viewport()->rect().center()); }

QString ImageView::ZoomText() const {
    if (picture_.isNull()) return {};
    const QString percent = QString::number(std::lround(zoom_ * 100)) + " %";
    return fitted_ ? "Fit (" + percent + ")" : "Zoom " + percent;
}

void ImageView::SetZoom(double zoom, QPoint anchor) {
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    // The same zoom while fitted still goes on: fitted at 0.02, ZoomOut clamps 0.016 back to 0.02
    // and only turns fitting off.
    if (picture_.isNull() || (zoom == zoom_ && !fitted_)) return;
    // The picture point under the anchor, taken at the old zoom; after the change, the scroll is
    // set so the same point stays there. For example, anchor (100,100) with the origin at 0 and
    // zoom 1 gives point (100,100), and at zoom 1.25 the scroll becomes 125 − 100 = 25.
    const QPointF onPicture = QPointF(anchor - PictureOrigin()) / zoom_;
    zoom_ = zoom;
    fitted_ = false;
    UpdateScrollBars();
    const QPointF scrolled = onPicture * zoom_ - QPointF(anchor);
    horizontalScrollBar()->setValue(int(std::lround(scrolled.x())));
    verticalScrollBar()->setValue(int(std::lround(scrolled.y())));
    viewport()->update();
    emit ZoomChanged();
}

QPoint ImageView::PictureOrigin() const {
    // Multiplying a QSize by a double rounds each side.
    const QSize shown = picture_.size() * zoom_;
    const QSize area = viewport()->size();
    const int x = shown.width() < area.width() ? (area.width() - shown.width()) / 2 : -horizontalScrollBar()->value();
    const int y = shown.height() < area.height() ? (area.height() - shown.height()) / 2 : -verticalScrollBar()->value();
    return {x, y};
}

void ImageView::UpdateScrollBars() {
    const QSize shown = picture_.isNull() ? QSize() : picture_.size() * zoom_;
    const QSize area = viewport()->size();
    // The range includes the shadow, so it can be scrolled into view; the range is 0 when
    // everything fits.
    horizontalScrollBar()->setRange(0, std::max(0, shown.width() + kShadowPx - area.width()));
    verticalScrollBar()->setRange(0, std::max(0, shown.height() + kShadowPx - area.height()));
    horizontalScrollBar()->setPageStep(area.width());
    verticalScrollBar()->setPageStep(area.height());
}

void ImageView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), background_);
    if (picture_.isNull()) return;
    const QRect target(PictureOrigin(), picture_.size() * zoom_);
    // Four rectangles offset from 4 px down to 1 px, with alpha 18, 36, 54, 72: the nearer ones
    // are drawn later and darker.
    for (int i = kShadowPx; i >= 1; --i) {
        painter.fillRect(target.translated(i, i), QColor(0, 0, 0, 18 * (kShadowPx + 1 - i)));
    }
    // Smoothing only when shrinking; an enlarged picture keeps sharp pixel blocks.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, zoom_ < 1.0);
    painter.drawImage(target, picture_);
}

void ImageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (fitted_) {
        Fit();
    } else {
        UpdateScrollBars();
    }
}

void ImageView::wheelEvent(QWheelEvent* event) {
    // One wheel notch is 120 units; partial deltas below a notch divide to 0 and are ignored. Two
    // notches zoom by 1.25² = 1.5625.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0) return;
    SetZoom(zoom_ * std::pow(kWheelStep, steps), event->position().toPoint());
    event->accept();
}

void ImageView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    dragging_ = true;
    dragStart_ = event->position().toPoint();
    viewport()->setCursor(Qt::ClosedHandCursor);
}

void ImageView::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return;
    const QPoint now = event->position().toPoint();
    // The delta is measured from the last move, not from the press; dragging right lowers the
    // scroll value, so the picture follows the mouse.
    const QPoint delta = now - dragStart_;
    dragStart_ = now;
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() - delta.y());
}

void ImageView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) Fit();
}

void ImageView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    dragging_ = false;
    viewport()->unsetCursor();
}

}  // namespace pfg
