#pragma once

#include <QString>

namespace pfg::scriptdeck {

// The full path of a script: the install folder joined with a name such as
// "\Data\PhotoX.jsx", in the platform's native separators.
QString ScriptPath(const QString& installFolder, const QString& scriptName);

}  // namespace pfg::scriptdeck
