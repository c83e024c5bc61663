#include <QApplication>
#include <QIcon>

#include "app/install_folder.h"
#include "app/main_window.h"
#include "app/message_box.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // The name only: a display name would be appended to every window caption.
    QApplication::setApplicationName(pfg::kApplicationTitle);
    QApplication::setWindowIcon(QIcon(":/plateforge.png"));
    pfg::TfrmMain frmMain(pfg::InstallFolder());
    frmMain.show();
    return QApplication::exec();
}
