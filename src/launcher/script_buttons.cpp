#include "script_buttons.h"

namespace pfg::scriptdeck {

// The names are those of the studio's script files, misspellings and all
// ("Delet All Blank Layer.jsx"): they must match the files in the Data folder.
const std::vector<ScriptButton>& ScriptButtons() {
    static const std::vector<ScriptButton> buttons{
        {"Command4", "Photo Se...", {225, 180, 1395, 480}, {"\\Data\\PhotoX.jsx"}, false},
        {"Command5", "Crop", {1695, 180, 675, 1005}, {"\\Data\\OverCrop.jsx"}, false},
        {"Command21", "Stemp", {225, 712, 1395, 480}, {"\\Data\\StempX.jsx"}, true},
        {"Command3",
         "Set All Layer",
         {225, 1245, 1395, 480},
         {"\\Data\\1Stp.dat.jsx", "\\Data\\2Stp.dat.jsx", "\\Data\\3Stp.jsx", "\\Data\\Delet All Blank Layer.jsx",
          "\\Data\\AUTO CROP.jsx"},
         false},
        {"Command6", "Up", {1695, 1245, 675, 480}, {"\\Data\\Up2.jsx"}, false},
    };
    return buttons;
}

}  // namespace pfg::scriptdeck
