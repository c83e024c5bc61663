#pragma once

#include <QWidget>
#include <string_view>

namespace pfg {

// Caption of every message box and the application's name.
inline constexpr char kApplicationTitle[] = "Plateforge";

// A modal box with the application title and one OK button; returns when dismissed.
// The batches separate lines with a carriage return, which Qt's labels do not break on.
void ShowModalMessage(QWidget* parent, std::string_view text);

}  // namespace pfg
