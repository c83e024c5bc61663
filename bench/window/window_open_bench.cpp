// Times what a user waits for when a template is opened in the window: from
// the moment the file is chosen (the load starts) to the end of the view's
// first paint that shows its picture. The view is the window's own ImageView
// on Qt's offscreen platform, so no display is needed.
//
//   plateforge-window-bench [--rounds N] FILE
//
// Prints one line per round, "round K: W s wall, P s processor", then
// "window_open W P" with the medians, for bench/run.
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMetaObject>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/image_view.h"
#include "psd/psd_loader.h"

namespace {

double ProcessorSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Ends the loop once the viewport has painted.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QEventLoop& loop) : loop_(loop) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        // The paint goes on to the view; the loop ends right after it.
        watched->removeEventFilter(this);
        QMetaObject::invokeMethod(&loop_, &QEventLoop::quit, Qt::QueuedConnection);
        return false;
    }

private:
    QEventLoop& loop_;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int rounds = 5;
    std::string file;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::stoi(argv[++i]));
        } else {
            file = arg;
        }
    }
    if (file.empty()) {
        std::cerr << "usage: plateforge-window-bench [--rounds N] FILE\n";
        return 2;
    }
    QApplication application(argc, argv);
    pfg::ImageView view;
    view.SetBackground(QColor(0xDE, 0xE3, 0xF3));
    view.resize(1000, 720);
    view.show();
    QApplication::processEvents();

    std::vector<double> walls;
    std::vector<double> processors;
    try {
        for (int round = 1; round <= rounds; ++round) {
            QEventLoop loop;
            PaintWatch watch(loop);
            const auto start = std::chrono::steady_clock::now();
            const double processorStart = ProcessorSeconds();
            pfg::LayeredDocument& document = view.Document();
            document.Params().PSD_LoadLayers = true;
            document.Params().PSD_ReplaceLayers = true;
            if (!pfg::LoadFromFilePSD(document, file)) throw std::runtime_error(file + ": not a PSD this program reads");
            view.viewport()->installEventFilter(&watch);
            view.Update();
            loop.exec();
            const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
            walls.push_back(wall.count());
            processors.push_back(ProcessorSeconds() - processorStart);
            std::printf("round %d: %.4f s wall, %.4f s processor\n", round, walls.back(), processors.back());
        }
    } catch (const std::exception& e) {
        std::cerr << "plateforge-window-bench: " << e.what() << "\n";
        return 1;
    }
    std::printf("window_open %.4f %.4f\n", Median(walls), Median(processors));
    return 0;
}
