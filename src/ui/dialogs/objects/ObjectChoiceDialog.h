#pragma once

#include "Tables.h"

#include <QDialog>

class Prompts;
class QCheckBox;
class QComboBox;
class QLineEdit;

// frmAddDevice and frmMoveDevice: which object receives the devices a search finds, or the device being moved.
// The user picks an existing object or names a new one, which is appended to the objects at once. The result is
// ChosenObject: the object's index, or -1 when the user cancelled. Built anew for every opening.
class ObjectChoiceDialog : public QDialog {
    Q_OBJECT
public:
    enum class Kind { AddDevice, MoveDevice };

    ObjectChoiceDialog(Kind kind, ObjectTable& objects, Prompts* prompts, QWidget* parent = nullptr);

    int ChosenObject() const { return m_ChosenObject; }

    void done(int result) override;

private:
    void okClicked();
    void applyCheckRule();

    ObjectTable& m_objects;
    Prompts* m_prompts;
    int m_ChosenObject = -1;
    QComboBox* m_Combo1 = nullptr;
    QCheckBox* m_Check1 = nullptr;
    QLineEdit* m_Text1 = nullptr;
};
