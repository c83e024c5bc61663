#include "automation_factory.h"
#include "frm_home.h"

#include <QApplication>
#include <exception>
#include <iostream>

#include "studio/chosen_studio_folder.h"
#include "studio/program_version.h"
#include "studio/studio_folder.h"

namespace {

constexpr char kHelp[] =
    "Opens the Scriptdeck window, whose buttons have Adobe Photoshop run the\n"
    "scripts in the Data folder of the studio folder (the one Plateforge uses).\n";

// Scriptdeck reports nothing: when the studio folder cannot be set up, the
// scripts are looked for beside the program, as they always were.
QString ScriptFolder() {
    try {
        return QString::fromStdString(
            pfg::studio::FindStudioFolder(pfg::studio::ReadChosenStudioFolder()).string());
    } catch (const std::exception&) {
        return QCoreApplication::applicationDirPath();
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    if (const auto status = pfg::studio::AnswerInfoOption(argc, argv, "scriptdeck", kHelp, std::cout)) return *status;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Scriptdeck"));
    QApplication::setApplicationVersion(QString::fromLatin1(pfg::studio::ProgramVersion()));
    // The factory outlives the window: on Windows it holds the thread's COM
    // apartment open for every Photoshop object the clicks create.
    const auto automation = pfg::scriptdeck::MakeSystemAutomationFactory();
    pfg::scriptdeck::TfrmHome frmHome(*automation, ScriptFolder());
    frmHome.show();
    return QApplication::exec();
}
