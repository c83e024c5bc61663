#pragma once

#include <QMessageBox>
#include <QString>
#include <QWidget>
#include <string_view>

namespace pfg {

// Caption of every message box and the application's name.
inline constexpr char kApplicationTitle[] = "Plateforge";

// A modal box with the application title and one OK button; returns when dismissed.
// The batches separate lines with a carriage return, which Qt's labels do not break on.
// Failures carry the error icon; reports that nothing went wrong the information icon.
void ShowModalMessage(QWidget* parent, std::string_view text, QMessageBox::Icon icon = QMessageBox::Critical);

// The same box with a list the user can read and copy under a details button
// (nothing when `details` is empty).
void ShowModalMessage(QWidget* parent, std::string_view text, QMessageBox::Icon icon, const QString& details);

// A modal Yes/No question with the application title; true for Yes.
bool AskModalQuestion(QWidget* parent, std::string_view text);

// The batches' text with carriage returns as line breaks.
QString MessageText(std::string_view text);

// Asked when a window is closed while its batch runs.
inline constexpr char kStopBatchQuestion[] =
    "A batch is running. Stop it after the current item and close the window?";

// Asked when Escape is pressed while a batch runs.
inline constexpr char kStopOnlyQuestion[] = "A batch is running. Stop it after the current item?";

}  // namespace pfg
