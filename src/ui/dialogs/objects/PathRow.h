#pragma once

#include <QString>

class QGridLayout;
class QLineEdit;
class QToolButton;
class QWidget;

// One row of a property page that names a file: the path box, the button that chooses the file and the button
// that uses it now (play a sound, start a program). Object names are built from the control names and the row.
struct PathRow {
    QLineEdit* path = nullptr;
    QToolButton* open = nullptr;
    QToolButton* action = nullptr;

    // Builds the row's widgets into columns column.. of the grid. actionText empty: a play picture button.
    static PathRow create(QGridLayout* grid, int row, int column, const QString& pathName, const QString& openName,
                          const QString& actionName, const QString& actionText = QString());
    void setEnabled(bool enabled) const;
    // Names the row's controls for assistive tools by the limit they serve ("t° max").
    void nameRow(const QString& limit) const;
};
