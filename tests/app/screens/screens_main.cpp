// Opens one of Plateforge's windows in the state the README pictures show and
// keeps it open until it is killed. It prints "ready" once the window has
// settled, so that a script knows when to take its picture. Message boxes of
// the batches are accepted as they come.
//   plateforge-screens main INSTALL_DIR TEMPLATE_DIR
//   plateforge-screens process INSTALL_DIR LEFT_DIR RIGHT_DIR OUTPUT_DIR
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "app/main_window.h"
#include "app/message_box.h"
#include "app/path_text.h"
#include "app/process_templates_window.h"

namespace {

void AcceptMessageBoxes(QApplication& application) {
    auto* timer = new QTimer(&application);  // lives as long as the application
    QObject::connect(timer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
    });
    timer->start(50);
}

void SayReady() {
    std::puts("ready");
    std::fflush(stdout);
}

QString Folder(const char* text) { return QDir(QString::fromLocal8Bit(text)).absolutePath(); }

int Usage() {
    std::fputs("usage: plateforge-screens main INSTALL_DIR TEMPLATE_DIR\n"
               "       plateforge-screens process INSTALL_DIR LEFT_DIR RIGHT_DIR OUTPUT_DIR\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(pfg::kApplicationTitle);
    const QString mode = argc > 1 ? QString(argv[1]) : QString();
    if (!((mode == "main" && argc == 4) || (mode == "process" && argc == 6))) return Usage();
    AcceptMessageBoxes(application);
    const QString install = Folder(argv[2]) + '/';

    std::unique_ptr<pfg::TfrmMain> main;
    std::unique_ptr<pfg::TfrmProcessTemplates> process;
    if (mode == "main") {
        main = std::make_unique<pfg::TfrmMain>(install);
        main->dirSrc->SetFolder(Folder(argv[3]));
        main->show();
        QTimer::singleShot(500, [&] {
            main->cmdPrepareTemplatesClick();
            SayReady();
        });
    } else {
        process = std::make_unique<pfg::TfrmProcessTemplates>(install);
        process->dirLeftTemplates->SetFolder(Folder(argv[3]));
        process->dirRightTemplates->SetFolder(Folder(argv[4]));
        const auto output = pfg::ToPath(Folder(argv[5]));
        process->AskOutputFolder = [output](const std::filesystem::path&) { return std::optional(output); };
        process->show();
        QTimer::singleShot(500, [&] {
            process->cmdProcessTemplatesClick();
            SayReady();
        });
    }
    return QApplication::exec();
}
