#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QImage>
#include <QPoint>

#include "document/document_events.h"
#include "document/layered_document.h"

namespace pfg {

// Shows a layered document flattened by the core. Painting only ever reads the
// cached picture, never the document, so a batch may change the document while
// pending window messages run. The view fits a new picture when it is shown
// (large pictures shrink; small ones stay at 100 %) and keeps it fitted as the
// view is resized until the user zooms: the wheel zooms around the mouse,
// Ctrl+plus and Ctrl+minus around the middle; Ctrl+0 and a double click fit
// again. Dragging scrolls.
class ImageView : public QAbstractScrollArea, public DocumentEvents {
    Q_OBJECT
public:
    explicit ImageView(QWidget* parent = nullptr);

    LayeredDocument& Document() { return document_; }
    const QImage& Picture() const { return picture_; }

    void SetBackground(QColor color);
    QColor Background() const { return background_; }

    // Flattens the document again and fits the result; does nothing but remember
    // the request while updates are suspended.
    void Update();
    // Suspensions nest; the last resume redraws when an update was asked for meanwhile.
    void LockUpdate();
    void UnlockUpdate();
    bool IsUpdateLocked() const { return lockCount_ > 0; }

    double Zoom() const { return zoom_; }
    bool IsFitted() const { return fitted_; }
    // A zoom of the user's: the view stops fitting the picture to its size.
    void SetZoom(double zoom, QPoint anchor);
    void ZoomIn();
    void ZoomOut();
    // Fits the picture and keeps it fitted from now on.
    void Fit();
    // "Fit (42 %)" or "Zoom 150 %", for a status line; empty without a picture.
    QString ZoomText() const;

    void OnProgress(int percent) override { emit Progress(percent); }
    void OnFinishWork() override { emit FinishWork(); }

signals:
    void Progress(int percent);
    void FinishWork();
    void ZoomChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void AddZoomKeys();
    void UpdateScrollBars();
    QPoint PictureOrigin() const;

    LayeredDocument document_;
    QImage picture_;
    QColor background_{Qt::white};
    double zoom_ = 1.0;
    bool fitted_ = true;
    int lockCount_ = 0;
    bool updatePending_ = false;
    bool dragging_ = false;
    QPoint dragStart_;
};

}  // namespace pfg
