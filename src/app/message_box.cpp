/*
 * Shows modal boxes and Yes/No questions under the application title, turning the batches'
 * carriage-return line breaks into newlines for plain-text display.
 */
#include "app/message_box.h"

#include "app/path_text.h"

namespace pfg {

QString MessageText(std::string_view text) {
    QString shown = FromUtf8(text);
    // CRLF pairs are replaced first, so a CRLF yields one line break rather than two.
    shown.replace("\r\n", "\n").replace('\r', '\n');
    return shown;
}

void ShowModalMessage(QWidget* parent, std::string_view text, QMessageBox::Icon icon) {
    ShowModalMessage(parent, text, icon, QString());
}

void ShowModalMessage(QWidget* parent, std::string_view text, QMessageBox::Icon icon, const QString& details) {
    QMessageBox box(icon, kApplicationTitle, MessageText(text), QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    // Paths and error texts are worth copying into a bug report or a file manager.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    if (!details.isEmpty()) box.setDetailedText(details);
    box.exec();
}

bool AskModalQuestion(QWidget* parent, std::string_view text) {
    QMessageBox box(QMessageBox::Question, kApplicationTitle, FromUtf8(text), QMessageBox::Yes | QMessageBox::No,
                    parent);
    box.setDefaultButton(QMessageBox::No);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    // Only a click on Yes returns true; any other way of dismissing the box counts as No.
    return box.clickedButton() == box.button(QMessageBox::Yes);
}

}  // namespace pfg
