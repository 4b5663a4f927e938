#pragma once

#include <QObject>

class QWidget;

// Qt builds parts of some controls itself (the pop-up list and the text field of a drop-down list, the overflow
// button of a tool bar) and leaves them without a name, so a screen reader reads "list" or "push button" there.
// completeAccessibleNames names those parts of every control below root after the control: its own accessible
// name, else the label that stands for it, else its tooltip.
void completeAccessibleNames(QWidget* root);

// Runs completeAccessibleNames on every window when it is shown; installed once on the application.
class AccessibleNamer : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
