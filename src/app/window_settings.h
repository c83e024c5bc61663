#pragma once

#include <QString>
#include <QWidget>

namespace pfg {

// What the windows remember per user between starts (the studio folder is kept
// apart, in a plain file Scriptdeck reads too).
inline constexpr char kTemplateFolderKey[] = "main/templateFolder";
inline constexpr char kLeftFolderKey[] = "processTemplates/leftFolder";
inline constexpr char kRightFolderKey[] = "processTemplates/rightFolder";
inline constexpr char kOutputFolderKey[] = "processTemplates/outputFolder";
inline constexpr char kMainGeometryKey[] = "main/geometry";

// The folder remembered under `key`; `fallback` (the working folder unless
// given) when none is, or it no longer exists.
QString RememberedFolder(const QString& key, const QString& fallback = QString());
void RememberFolder(const QString& key, const QString& folder);

// The window's size and place as the user left them; false when none is remembered.
bool RestoreGeometry(QWidget& window, const QString& key);
void RememberGeometry(const QWidget& window, const QString& key);

}  // namespace pfg
