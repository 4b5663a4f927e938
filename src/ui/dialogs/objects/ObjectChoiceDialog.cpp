/*
 * Offers the existing objects in a combo box, or a name field for a new one, and turns the answer
 * into an index into the object table. The check box decides which of the two inputs is enabled
 * and which one OK reads. OK stores the index and closes with Accepted; a refused empty name
 * leaves the dialog open. The caller runs exec() and reads ChosenObject() afterwards, which is -1
 * after a cancel.
 */
#include "ObjectChoiceDialog.h"

#include "Prompts.h"
#include "TableEdits.h"
#include "Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

ObjectChoiceDialog::ObjectChoiceDialog(Kind kind, ObjectTable& objects, Prompts* prompts, QWidget* parent)
    : QDialog(parent)
    , m_objects(objects)
    , m_prompts(prompts) {
    const bool add = kind == Kind::AddDevice;
    setObjectName(add ? QStringLiteral("frmAddDevice") : QStringLiteral("frmMoveDevice"));
    setWindowTitle(add ? QStringLiteral("Поиск устройств") : QStringLiteral("Перемещение устройства"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* grid = new QGridLayout(this);
    auto* label = new QLabel(add ? QStringLiteral("Помещать найденные устройства в объект:")
                                 : QStringLiteral("Переместить устройство в объект:"));
    label->setObjectName(QStringLiteral("Label1"));
    m_Combo1 = new QComboBox;
    m_Combo1->setObjectName(QStringLiteral("Combo1"));
    label->setBuddy(m_Combo1);
    // Starts at 1, so entry 0 of the table is not offered. Combo row r therefore stands for object
    // r + 1, which okClicked relies on; sorting or filtering the rows would break that.
    for (int o = 1; o <= Tables::lastIndex(m_objects); ++o)
        m_Combo1->addItem(m_objects[std::size_t(o)].Name.text().trimmed());
    m_Combo1->setCurrentIndex(0);
    m_Check1 = new QCheckBox(QStringLiteral("Создать другой объект:"));
    m_Check1->setObjectName(QStringLiteral("Check1"));
    m_Text1 = new QLineEdit(QStringLiteral("Новый объект"));
    m_Text1->setObjectName(QStringLiteral("Text1"));
    m_Text1->setAccessibleName(QStringLiteral("Имя нового объекта"));
    m_Text1->setEnabled(false);
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("CancelButton"));
    grid->addWidget(label, 0, 0, 1, 3);
    grid->addWidget(m_Combo1, 1, 0, 1, 3);
    grid->addWidget(m_Check1, 2, 0, 1, 3);
    grid->addWidget(m_Text1, 3, 0, 1, 3);
    grid->addWidget(ok, 4, 1);
    grid->addWidget(cancel, 4, 2);
    grid->setColumnStretch(0, 1);

    // clicked comes from user action, not from setChecked, so the enabled states set above must
    // already match the unchecked box.
    connect(m_Check1, &QCheckBox::clicked, this, &ObjectChoiceDialog::applyCheckRule);
    connect(ok, &QPushButton::clicked, this, &ObjectChoiceDialog::okClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // A fixed border: the designed size, grown where this platform's fonts need more room.
    const Twips twips = Twips::forWidget(this);
    setFixedSize(QSize(twips.toPixels(4305), twips.toPixels(2130)).expandedTo(sizeHint()));
}

void ObjectChoiceDialog::applyCheckRule() {
    m_Text1->setEnabled(m_Check1->isChecked());
    m_Combo1->setEnabled(!m_Check1->isChecked());
}

void ObjectChoiceDialog::okClicked() {
    if (m_Check1->isChecked()) {
        // Blanks only are a name the user typed; only an empty box is refused.
        if (m_Text1->text().isEmpty()) {
            if (m_prompts != nullptr)
                m_prompts->message(this, QStringLiteral("Введите имя для нового объекта!"), MessageIcon::Warning);
            m_Text1->setFocus();
            return;
        }
        // The record joins the shared table before the dialog closes, so a caller that must
        // recognise a new object compares with the table's last index taken before opening.
        m_ChosenObject = TableEdits::AppendObject(m_objects, m_Text1->text());
    } else {
        // Undoes the offset of the fill loop: row 0 is object 1, row 2 is object 3.
        m_ChosenObject = m_Combo1->currentIndex() + 1;
    }
    QDialog::done(QDialog::Accepted);
}

// reject() ends here with Rejected, so resetting the choice in this one place covers the ways of
// cancelling.
void ObjectChoiceDialog::done(int result) {
    // Cancel, Esc and the close box all end without a choice.
    if (result != QDialog::Accepted)
        m_ChosenObject = -1;
    QDialog::done(result);
}
