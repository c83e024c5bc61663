#include "app/message_box.h"

#include <QMessageBox>
#include <QString>

#include "app/path_text.h"

namespace pfg {

void ShowModalMessage(QWidget* parent, std::string_view text) {
    QString shown = FromUtf8(text);
    shown.replace("\r\n", "\n").replace('\r', '\n');
    QMessageBox box(QMessageBox::NoIcon, kApplicationTitle, shown, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool AskModalQuestion(QWidget* parent, std::string_view text) {
    QMessageBox box(QMessageBox::Question, kApplicationTitle, FromUtf8(text), QMessageBox::Yes | QMessageBox::No,
                    parent);
    box.setDefaultButton(QMessageBox::No);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return box.clickedButton() == box.button(QMessageBox::Yes);
}

}  // namespace pfg
