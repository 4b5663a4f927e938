#include "GraphAxisTab.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

GraphAxisTab::GraphAxisTab(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("tAxis"));

    struct Field {
        const char* caption;
        int maxLength;
    };
    const std::array<Field, 5> fields = {{{"Верхняя отметка:", 5},
                                          {"Нижняя отметка:", 5},
                                          {"Цена деления (°С):", 5},
                                          {"Интервал между делениями:", 3},
                                          {"Количество делений:", 4}}};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const QString caption = QString::fromUtf8(fields[i].caption);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("Text1_%1").arg(i));
        edit->setAlignment(Qt::AlignRight);
        edit->setMaxLength(fields[i].maxLength);
        // Wide enough for the longest text the field takes, no wider.
        edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QString(fields[i].maxLength + 2, QLatin1Char('0'))) +
                            12);
        edit->setAccessibleName(caption.chopped(1));
        auto* label = new QLabel(caption, this);
        label->setObjectName(QStringLiteral("Label2_%1").arg(i));
        label->setBuddy(edit);
        Text1[i] = edit;
        labels[i] = label;
    }

    auto* temperature = new QGroupBox(QStringLiteral("Ось температуры"), this);
    temperature->setObjectName(QStringLiteral("Frame2_0"));
    autoScale = new QCheckBox(QStringLiteral("Автомасштабирование"), temperature);
    autoScale->setObjectName(QStringLiteral("Check1_5"));
    auto* temperatureForm = new QFormLayout(temperature);
    temperatureForm->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    temperatureForm->addRow(autoScale);
    for (std::size_t i : {0u, 1u, 2u}) {
        Text1[i]->setParent(temperature);
        labels[i]->setParent(temperature);
        temperatureForm->addRow(labels[i], Text1[i]);
    }
    // The value step is recomputed by every plot; the field only carries it through.
    Text1[2]->setVisible(false);
    labels[2]->setVisible(false);

    auto* time = new QGroupBox(QStringLiteral("Ось времени"), this);
    time->setObjectName(QStringLiteral("Frame2_1"));
    auto* timeForm = new QFormLayout(time);
    timeForm->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    for (std::size_t i : {4u, 3u}) {
        Text1[i]->setParent(time);
        labels[i]->setParent(time);
        timeForm->addRow(labels[i], Text1[i]);
    }

    auto* format = new QGroupBox(QStringLiteral("Формат времени"), this);
    format->setObjectName(QStringLiteral("Frame2_2"));
    auto* formatColumn = new QVBoxLayout(format);
    const std::array<QString, 4> formats = {QStringLiteral("Часы:Минуты:Секунды"), QStringLiteral("Часы:Минуты"),
                                            QStringLiteral("Минуты:Секунды"), QStringLiteral("Секунды")};
    for (std::size_t i = 0; i < formats.size(); ++i) {
        Option1[i] = new QRadioButton(formats[i], format);
        Option1[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        formatColumn->addWidget(Option1[i]);
    }

    auto* column = new QVBoxLayout(this);
    column->addWidget(temperature);
    column->addWidget(time);
    column->addWidget(format);
    column->addStretch();

    // The keyboard walks the page as it is laid out, the number of points above the tick interval.
    const std::array<QWidget*, 10> order = {autoScale, Text1[0],   Text1[1],   Text1[2],   Text1[4],
                                            Text1[3],  Option1[0], Option1[1], Option1[2], Option1[3]};
    for (std::size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}
