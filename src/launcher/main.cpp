#include "automation_factory.h"
#include "frm_home.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Scriptdeck"));
    // The factory outlives the window: on Windows it holds the thread's COM
    // apartment open for every Photoshop object the clicks create.
    const auto automation = pfg::scriptdeck::MakeSystemAutomationFactory();
    pfg::scriptdeck::TfrmHome frmHome(*automation);
    frmHome.show();
    return QApplication::exec();
}
