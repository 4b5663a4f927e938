#include "GraphGeneralTab.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QCheckBox* checkBox(QWidget* parent, int index, const QString& caption) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QStringLiteral("Check1_%1").arg(index));
    return box;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption, const QString& tip = QString()) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    if (!tip.isEmpty()) {
        b->setToolTip(tip);
        b->setAccessibleName(tip);
    }
    return b;
}

} // namespace

GraphGeneralTab::GraphGeneralTab(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("tGeneral"));

    auto* look = new QGroupBox(QStringLiteral("Вид"), this);
    look->setObjectName(QStringLiteral("Frame1_0"));
    Check1[1] = checkBox(look, 1, QStringLiteral("Показывать легенду"));
    Check1[4] = checkBox(look, 4, QStringLiteral("Рисовать точки"));
    Check1[2] = checkBox(look, 2, QStringLiteral("Вертикальная сетка"));
    Check1[3] = checkBox(look, 3, QStringLiteral("Горизонтальная сетка"));
    Check1[6] = checkBox(look, 6, QStringLiteral("Отображать только изменения"));
    ColorCommand[3] = button(look, QStringLiteral("ColorCommand_3"), QStringLiteral("Цвет надписей"));
    ColorCommand[0] = button(look, QStringLiteral("ColorCommand_0"), QStringLiteral("Цвет фона"));
    ColorCommand[2] = button(look, QStringLiteral("ColorCommand_2"), QStringLiteral("Цвет сетки"));
    auto* lookGrid = new QGridLayout(look);
    lookGrid->addWidget(Check1[1], 0, 0);
    lookGrid->addWidget(Check1[4], 1, 0);
    lookGrid->addWidget(Check1[2], 2, 0);
    lookGrid->addWidget(Check1[3], 3, 0);
    lookGrid->addWidget(Check1[6], 4, 0, 1, 2);
    lookGrid->addWidget(ColorCommand[3], 0, 1);
    lookGrid->addWidget(ColorCommand[0], 1, 1);
    lookGrid->addWidget(ColorCommand[2], 2, 1);

    const std::array<QString, 2> captions = {QStringLiteral("Объекты и устройства:"),
                                             QStringLiteral("Отображать  (15 макс.):")};
    std::array<QVBoxLayout*, 2> listColumns{};
    for (int i = 0; i < 2; ++i) {
        auto* label = new QLabel(captions[std::size_t(i)], this);
        label->setObjectName(QStringLiteral("Label1_%1").arg(i));
        auto* list = new QListWidget(this);
        list->setObjectName(QStringLiteral("List1_%1").arg(i));
        // The caption without its colon and the doubled blank, as a screen reader should say it.
        list->setAccessibleName(captions[std::size_t(i)].chopped(1).simplified());
        label->setBuddy(list);
        List1[std::size_t(i)] = list;
        listColumns[std::size_t(i)] = new QVBoxLayout;
        listColumns[std::size_t(i)]->addWidget(label);
        listColumns[std::size_t(i)]->addWidget(list);
    }
    Command1[0] = button(this, QStringLiteral("Command1_0"), QStringLiteral(">>"), QStringLiteral("Добавить датчик"));
    Command1[1] = button(this, QStringLiteral("Command1_1"), QStringLiteral("<<"), QStringLiteral("Удалить датчик"));
    ColorCommand[1] = button(this, QStringLiteral("ColorCommand_1"), QStringLiteral("Цвет"),
                             QStringLiteral("Цвет линии, отображающей показания"));
    ColorCommand[1]->setEnabled(false);
    auto* moves = new QVBoxLayout;
    moves->addStretch();
    moves->addWidget(Command1[0]);
    moves->addWidget(Command1[1]);
    moves->addStretch();
    listColumns[1]->addWidget(ColorCommand[1]);

    auto* lists = new QHBoxLayout;
    lists->addLayout(listColumns[0]);
    lists->addLayout(moves);
    lists->addLayout(listColumns[1]);
    auto* column = new QVBoxLayout(this);
    column->addWidget(look);
    column->addLayout(lists);

    // The keyboard walks the page as it is laid out: the look box, then the lists and the buttons between them.
    const std::array<QWidget*, 13> order = {Check1[1],       Check1[4],       Check1[2],       Check1[3], Check1[6],
                                            ColorCommand[3], ColorCommand[0], ColorCommand[2], List1[0],  Command1[0],
                                            Command1[1],     List1[1],        ColorCommand[1]};
    for (std::size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}
