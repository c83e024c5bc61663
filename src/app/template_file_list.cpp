#include "app/template_file_list.h"

#include "app/path_text.h"
#include "batch/folder_listing.h"
#include "io/error.h"

namespace pfg {

TemplateFileList::TemplateFileList(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void TemplateFileList::SetFolder(const QString& folder) {
    folder_ = folder;
    Reread();
}

void TemplateFileList::Reread() {
    clear();
    std::vector<std::string> names;
    try {
        names = ListTemplateFiles(ToPath(folder_));
    } catch (const Error&) {
        // A folder that vanished or cannot be read simply lists nothing, as a file list control does.
    }
    for (const std::string& name : names) addItem(FromUtf8(name));
}

std::vector<std::string> TemplateFileList::Names() const {
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(count()));
    for (int i = 0; i < count(); ++i) names.push_back(item(i)->text().toStdString());
    return names;
}

}  // namespace pfg
