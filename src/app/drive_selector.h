#pragma once

#include <QComboBox>
#include <QString>

namespace pfg {

// The drive selector of a browser: the machine's mounted volumes by root path.
// Choosing one asks the linked folder list to show that volume's root.
class DriveSelector : public QComboBox {
    Q_OBJECT
public:
    explicit DriveSelector(QWidget* parent = nullptr);

    // Selects the volume holding the folder (the longest matching root) without
    // announcing a change.
    void ShowFolder(const QString& folder);
    QString Drive() const { return currentData().toString(); }

signals:
    void DriveChosen(const QString& root);
};

}  // namespace pfg
