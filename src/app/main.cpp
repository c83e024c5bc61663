/*
 * Answers help and version options before any Qt object exists; otherwise it names the
 * application, resolves the studio folder and shows the main window on it. The studio folder is
 * what the window treats as its install folder.
 */
#include <QApplication>
#include <QIcon>
#include <iostream>

#include "app/window_studio_folder.h"
#include "app/main_window.h"
#include "app/message_box.h"
#include "studio/program_version.h"

namespace {

constexpr char kHelp[] =
    "Opens the Plateforge window: Prepare Templates over a folder of PSD page\n"
    "templates, with photos, backgrounds and previews in the studio folder\n"
    "(shown under the buttons; the window's context menu opens or changes it).\n"
    "The same batches run without a window with plateforge-cli.\n";

}  // namespace

int main(int argc, char** argv) {
    if (const auto status = pfg::studio::AnswerInfoOption(argc, argv, "plateforge", kHelp, std::cout)) return *status;
    QApplication application(argc, argv);
    // The name only: a display name would be appended to every window caption.
    QApplication::setApplicationName(pfg::kApplicationTitle);
    QApplication::setApplicationVersion(pfg::studio::ProgramVersion());
    QApplication::setWindowIcon(QIcon(":/plateforge.png"));
    QString problem;
    const QString studio = pfg::StudioFolder(problem);
    pfg::TfrmMain frmMain(studio);
    frmMain.show();
    // The problem is shown after show() so the box sits over the visible window; the window still
    // opens on whatever folder StudioFolder returned.
    if (!problem.isEmpty()) pfg::ShowModalMessage(&frmMain, problem.toStdString());
    return QApplication::exec();
}
