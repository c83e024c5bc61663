#pragma once

#include <QWidget>
#include <string_view>

namespace pfg {

// Caption of every message box and the application's name.
inline constexpr char kApplicationTitle[] = "Plateforge";

// A modal box with the application title and one OK button; returns when dismissed.
// The batches separate lines with a carriage return, which Qt's labels do not break on.
void ShowModalMessage(QWidget* parent, std::string_view text);

// A modal Yes/No question with the application title; true for Yes.
bool AskModalQuestion(QWidget* parent, std::string_view text);

// Asked when a window is closed while its batch runs.
inline constexpr char kStopBatchQuestion[] =
    "A batch is running. Stop it after the current item and close the window?";

}  // namespace pfg
