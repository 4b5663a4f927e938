/*
 * Creates a path box and two buttons, places them side by side in the caller's grid, and treats
 * them as one row for enabling and naming. The struct only holds pointers and deletes nothing, so
 * copies of a PathRow refer to the same controls.
 */
#include "PathRow.h"

#include "ManagerPictures.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QToolButton>

PathRow PathRow::create(QGridLayout* grid, int row, int column, const QString& pathName, const QString& openName,
                        const QString& actionName, const QString& actionText) {
    PathRow r;
    r.path = new QLineEdit;
    r.path->setObjectName(pathName);
    r.path->setMaxLength(255);
    r.open = new QToolButton;
    r.open->setObjectName(openName);
    r.open->setIcon(ManagerPictures::openFile());
    r.open->setToolTip(QStringLiteral("Выбрать файл"));
    r.open->setAccessibleName(r.open->toolTip());
    r.action = new QToolButton;
    r.action->setObjectName(actionName);
    if (actionText.isEmpty()) {
        r.action->setIcon(ManagerPictures::play());
        r.action->setToolTip(QStringLiteral("Прослушать"));
    } else {
        r.action->setText(actionText);
        r.action->setToolTip(QStringLiteral("Запустить сейчас"));
    }
    r.action->setAccessibleName(r.action->toolTip());
    // Reads the tooltip set above, so this has to come after the branch.
    r.path->setAccessibleName(r.action->toolTip() == QStringLiteral("Прослушать") ? QStringLiteral("Звуковой файл")
                                                                                  : QStringLiteral("Файл"));
    grid->addWidget(r.path, row, column);
    grid->addWidget(r.open, row, column + 1);
    grid->addWidget(r.action, row, column + 2);
    return r;
}

void PathRow::setEnabled(bool enabled) const {
    path->setEnabled(enabled);
    open->setEnabled(enabled);
    action->setEnabled(enabled);
}

void PathRow::nameRow(const QString& limit) const {
    const QString suffix = QLatin1Char(' ') + limit;
    // Appends to the name already there, so a second call would repeat the suffix; the buttons
    // start afresh from their tooltips.
    path->setAccessibleName(path->accessibleName() + suffix);
    open->setAccessibleName(open->toolTip() + suffix);
    action->setAccessibleName(action->toolTip() + suffix);
}
