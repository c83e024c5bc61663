/*
 * Builds the files and watchers the window tests share: a two-frame PSD template, an install
 * folder of solid photos, and two timer-driven helpers. MessageWatch polls every 10 ms for the
 * active modal message box, records it and dismisses it, so a test that raises a box keeps
 * running. AtStatus polls a status reader and runs an action once, when the status matches. Both
 * rely on their timers firing inside the event loops that modal boxes and batches run.
 */
#include "app_fixtures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <fstream>
#include <iterator>
#include <memory>

#include "app/path_text.h"
#include "document/layered_document.h"
#include "imaging/jpeg_codec.h"
#include "psd/psd_saver.h"

namespace pfg::apptest {

namespace {

std::unique_ptr<Layer> SolidLayer(int x, int y, int widthPx, int heightPx, PixelFormat format, RgbColor color) {
    auto layer = std::make_unique<Layer>();
    layer->Image.Allocate(widthPx, heightPx, format);
    layer->Image.Fill(color);
    layer->PosX = x;
    layer->PosY = y;
    return layer;
}

// Each frame is a red picture layer followed by a white 8-bit mask of the same rectangle. Both are
// appended at the top, so the mask ends up directly above its picture.
void AddFrame(LayeredDocument& document, int x, int y, int widthPx, int heightPx) {
    document.LayersInsert(document.LayersCount(), SolidLayer(x, y, widthPx, heightPx, PixelFormat::pf24RGB, {200, 40, 40}));
    auto mask = SolidLayer(x, y, widthPx, heightPx, PixelFormat::pf8g, {255, 255, 255});
    mask->IsMask = true;
    document.LayersInsert(document.LayersCount(), std::move(mask));
}

}  // namespace

void SaveTwoFrameTemplate(const std::filesystem::path& file) {
    LayeredDocument document;
    document.Layers(0).Image.Allocate(60, 40, PixelFormat::pf24RGB);
    document.Layers(0).Image.Fill({255, 255, 255});
    AddFrame(document, 4, 4, 30, 20);
    AddFrame(document, 44, 4, 10, 20);
    SaveToFilePSD(document, file);
}

void MakeInstallFolder(const std::filesystem::path& folder, bool withBackground) {
    WriteSolidJpeg(folder / "Photos" / "Landscape" / "green.jpg", 60, 40, {30, 200, 30});
    WriteSolidJpeg(folder / "Photos" / "Portrait" / "blue.jpg", 20, 40, {30, 30, 200});
    if (withBackground) WriteSolidJpeg(folder / "Background" / "paper.jpg", 16, 16, {240, 230, 200});
}

QString FolderText(const std::filesystem::path& folder) { return FromPath(folder) + '/'; }

std::string ReadFileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

MessageWatch::MessageWatch() {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Check(); });
    timer_.start(10);
}

MessageWatch::~MessageWatch() { timer_.stop(); }

void MessageWatch::Check() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    texts_ << box->text();
    captions_ << box->windowTitle();
    details_ << box->detailedText();
    icons_ << box->icon();
    // A box with more than one button, or whose only button is not Ok, clears the flag for good.
    if (box->buttons().size() != 1 || box->standardButtons() != QMessageBox::Ok) allOneButton_ = false;
    if (onMessage) onMessage(box->text());
    if (!box->isVisible()) return;  // onMessage answered it
    for (QAbstractButton* button : box->buttons()) {
        if (!answer.isEmpty() && button->text() == answer) {
            button->click();
            return;
        }
    }
    // When no button matches answer, the box is accepted as if Ok were pressed.
    box->accept();
}

AtStatus::AtStatus(std::function<QString()> status, QString want, std::function<void()> act)
    : status_(std::move(status)), want_(std::move(want)), act_(std::move(act)) {
    // done_ keeps the action from running a second time, since the timer goes on firing after it.
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (done_ || status_() != want_) return;
        done_ = true;
        act_();
    });
    timer_.start(0);
}

}  // namespace pfg::apptest
