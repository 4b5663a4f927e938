#include "InterfaceTab.h"

#include "ColourBox.h"
#include "Options.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString kObjectPrefix = QStringLiteral("Objects_");
const QString kDevicePrefix = QStringLiteral("DS18X20_");

QCheckBox* checkBox(const QString& name, const QString& caption, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

QRadioButton* option(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new QRadioButton(caption, parent);
    button->setObjectName(name);
    return button;
}

// An object: a small house.
QIcon objectPicture() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath roof;
    roof.moveTo(1.5, 8);
    roof.lineTo(8, 1.5);
    roof.lineTo(14.5, 8);
    roof.closeSubpath();
    p.setPen(QPen(QColor(128, 32, 16), 1));
    p.setBrush(QColor(200, 72, 40));
    p.drawPath(roof);
    p.setPen(QPen(QColor(90, 70, 40), 1));
    p.setBrush(QColor(240, 220, 170));
    p.drawRect(QRectF(3.5, 8, 9, 6.5));
    p.setBrush(QColor(110, 160, 220));
    p.drawRect(QRectF(6.5, 9.5, 3, 3));
    return QIcon(pm);
}

// A device: a thermometer.
QIcon devicePicture() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(6, 1, 4, 11), 2, 2);
    p.setBrush(QColor(210, 30, 30));
    p.drawEllipse(QRectF(4.5, 9.5, 7, 6));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(7, 5, 2, 6));
    return QIcon(pm);
}

} // namespace

InterfaceTab::InterfaceTab(const DeviceTable& devices, const ObjectTable& objects, QWidget* parent)
    : QWidget(parent)
    , m_devices(devices)
    , m_objects(objects) {
    setObjectName(QStringLiteral("tabInterface"));

    exitAsMinimize =
        checkBox(QStringLiteral("CheckExitAsMinimize"), QStringLiteral("Кнопка выход \"свёртывает\" программу"), this);
    trayEnabled =
        checkBox(QStringLiteral("CheckTrayEnabled"), QStringLiteral("Показывать иконку в системном трее"), this);
    minimizeToTray =
        checkBox(QStringLiteral("CheckMinimizeToTray"), QStringLiteral("Свёртывать в системный трей"), this);
    balloons = checkBox(QStringLiteral("CheckBalloons"),
                        QStringLiteral("Всплывающие сообщения в трее (только в Win2000, XP)"), this);

    iconFrame = new QGroupBox(QStringLiteral("Вид иконки в трее"), this);
    iconFrame->setObjectName(QStringLiteral("fraTrayIcon"));
    programIcon = option(QStringLiteral("optProgramIcon"), QStringLiteral("Иконка программы"), iconFrame);
    valueIcon = option(QStringLiteral("optValueIcon"), QStringLiteral("Показания объекта/устройства"), iconFrame);
    auto* iconChoice = new QButtonGroup(iconFrame);
    iconChoice->addButton(programIcon);
    iconChoice->addButton(valueIcon);

    list = new QListWidget(iconFrame);
    list->setObjectName(QStringLiteral("lstTrayObjects"));
    list->setAccessibleName(QStringLiteral("Объекты и устройства"));
    list->setIconSize(QSize(16, 16));

    showFrame = new QGroupBox(QStringLiteral("Отображать"), iconFrame);
    showFrame->setObjectName(QStringLiteral("fraShow"));
    temperature = option(QStringLiteral("optTemperature"), QStringLiteral("Температуру"), showFrame);
    humidity = option(QStringLiteral("optHumidity"), QStringLiteral("Влажность"), showFrame);
    auto* characterChoice = new QButtonGroup(showFrame);
    characterChoice->addButton(temperature);
    characterChoice->addButton(humidity);
    auto* showRow = new QHBoxLayout(showFrame);
    showRow->addWidget(temperature);
    showRow->addWidget(humidity);

    roundedValue = checkBox(QStringLiteral("CheckRoundedValue"), QStringLiteral("Округлять показания"), iconFrame);
    coloursLabel = new QLabel(QStringLiteral("Цвета:"), iconFrame);
    coloursLabel->setObjectName(QStringLiteral("lblColours"));
    auto* colourRow = new QHBoxLayout;
    colourRow->setSpacing(2);
    colourRow->addWidget(coloursLabel);
    for (int i = 0; i < ColourBox::colours().size(); ++i) {
        auto* box = new ColourBox(ColourBox::colours()[i], i, iconFrame);
        connect(box, &ColourBox::foreChosen, this, &InterfaceTab::foreColourChosen);
        connect(box, &ColourBox::backChosen, this, &InterfaceTab::backColourChosen);
        colourBoxes.append(box);
        colourRow->addWidget(box);
    }
    colourRow->addStretch();

    auto* choices = new QVBoxLayout;
    choices->addWidget(programIcon);
    choices->addWidget(valueIcon);
    choices->addWidget(showFrame);
    choices->addWidget(roundedValue);
    choices->addStretch();
    auto* frameGrid = new QGridLayout(iconFrame);
    frameGrid->addLayout(choices, 0, 0);
    frameGrid->addWidget(list, 0, 1);
    frameGrid->addLayout(colourRow, 1, 0, 1, 2);
    frameGrid->setColumnStretch(1, 1);

    auto* column = new QVBoxLayout(this);
    for (QCheckBox* box : {exitAsMinimize, trayEnabled, minimizeToTray, balloons})
        column->addWidget(box);
    column->addWidget(iconFrame, 1);

    connect(trayEnabled, &QCheckBox::toggled, this, &InterfaceTab::applyEnabling);
    connect(valueIcon, &QRadioButton::toggled, this, &InterfaceTab::applyEnabling);
    // A mouse click makes the item current before it selects it; only the selection tells which item is chosen.
    connect(list, &QListWidget::itemSelectionChanged, this, &InterfaceTab::itemSelected);
}

void InterfaceTab::fill(const Options& o) {
    m_character = o.TrayIconCharacter;
    exitAsMinimize->setChecked(o.ExitAsMinimize);
    trayEnabled->setChecked(o.TrayIconEnabled);
    minimizeToTray->setChecked(o.MinimizeToTray);
    balloons->setChecked(o.TrayIconBalloonTooltips);
    roundedValue->setChecked(o.TrayIconRoundedValue);
    (o.TrayIconCharacter != 0 ? humidity : temperature)->setChecked(true);
    buildList();
    (o.TrayIconObjectNum == 0 ? programIcon : valueIcon)->setChecked(true);
    if (o.TrayIconObjectNum != 0) {
        const QString key =
            (o.TrayIconObjectType == 0 ? kObjectPrefix : kDevicePrefix) + QString::number(o.TrayIconObjectNum);
        for (int row = 0; row < list->count(); ++row) {
            if (list->item(row)->data(Qt::UserRole).toString() == key) {
                list->setCurrentRow(row);
                break;
            }
        }
    }
    applyEnabling();
}

void InterfaceTab::buildList() {
    const QIcon objectIcon = objectPicture();
    const QIcon deviceIcon = devicePicture();
    const QSignalBlocker block(list);
    list->clear();
    for (int n = 1; n <= Tables::lastIndex(m_objects); ++n) {
        const ObjectRecord& object = m_objects[n];
        auto* item = new QListWidgetItem(objectIcon, object.Name.text(), list);
        item->setData(Qt::UserRole, kObjectPrefix + QString::number(n));
        for (int k = 1; k <= object.DeviceCount && k < object.Devices.size(); ++k) {
            const int d = object.Devices[k];
            if (d < 1 || d > Tables::lastIndex(m_devices))
                continue;
            auto* deviceItem = new QListWidgetItem(deviceIcon, m_devices[d].Name.text(), list);
            deviceItem->setData(Qt::UserRole, kDevicePrefix + QString::number(d));
        }
    }
}

QString InterfaceTab::selectedKey() const {
    const QListWidgetItem* item = list->currentItem();
    return item && item->isSelected() ? item->data(Qt::UserRole).toString() : QString();
}

void InterfaceTab::applyEnabling() {
    const bool tray = trayEnabled->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{iconFrame, programIcon, valueIcon, minimizeToTray, balloons})
        w->setEnabled(tray);
    const bool values = tray && valueIcon->isChecked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{roundedValue, coloursLabel, list, showFrame, temperature, humidity})
        w->setEnabled(values);
    for (ColourBox* box : colourBoxes) {
        box->setEnabled(values);
        box->update();
    }
    if (values)
        itemSelected();
}

void InterfaceTab::chooseCharacter(bool humidityAllowed) {
    humidity->setEnabled(humidityAllowed);
    if (humidityAllowed)
        (m_character != 0 ? humidity : temperature)->setChecked(true);
    else
        temperature->setChecked(true);
}

void InterfaceTab::itemSelected() {
    const QString key = selectedKey();
    if (key.isEmpty() || !list->isEnabled())
        return;
    const int n = key.mid(8).toInt();
    if (key.startsWith(kDevicePrefix)) {
        chooseCharacter(n >= 1 && n <= Tables::lastIndex(m_devices) && m_devices[n].IsWet);
        return;
    }
    if (n < 1 || n > Tables::lastIndex(m_objects))
        return;
    const ObjectRecord& object = m_objects[n];
    bool allowed = object.HumSource > 0;
    if (object.HumSource == 0) {
        for (int k = 1; k <= object.DeviceCount && k < object.Devices.size(); ++k) {
            const int d = object.Devices[k];
            if (d >= 1 && d <= Tables::lastIndex(m_devices) && m_devices[d].IsWet)
                allowed = true;
        }
    }
    chooseCharacter(allowed);
}
