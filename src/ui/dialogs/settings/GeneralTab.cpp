#include "GeneralTab.h"

#include "NumberFormat.h"
#include "Options.h"
#include "onewire/PortType.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSerialPortInfo>
#include <QVBoxLayout>

namespace {

QCheckBox* checkBox(const QString& name, const QString& caption, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

// The simulated line takes its configuration file, the serial adapters a device; the USB adapter neither.
bool isSerial(int portType) {
    return portType == onewire::PortType::DS9097E || portType == onewire::PortType::DS9097U;
}

} // namespace

const QList<int>& GeneralTab::adapterTypes() {
    static const QList<int> types = {onewire::PortType::DS9097E, onewire::PortType::DS9097U, onewire::PortType::DS9490,
                                     onewire::PortType::Simulated};
    return types;
}

bool GeneralTab::usesPortDevice(int portType) {
    return isSerial(portType) || portType == onewire::PortType::Simulated;
}

GeneralTab::GeneralTab(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("tabGeneral"));

    auto* adapterFrame = new QGroupBox(QStringLiteral("Настройки адаптера"), this);
    adapterFrame->setObjectName(QStringLiteral("fraAdapter"));
    adapter = new QComboBox(adapterFrame);
    adapter->setObjectName(QStringLiteral("ComboAdapter"));
    adapter->addItems({QStringLiteral("DS9097E (COM)"), QStringLiteral("DS9097U (COM)"), QStringLiteral("DS9490 (USB)"),
                       QStringLiteral("Имитатор линии 1-Wire")});
    portNumber = new QComboBox(adapterFrame);
    portNumber->setObjectName(QStringLiteral("ComboPort"));
    for (int i = 1; i <= 16; ++i)
        portNumber->addItem(QString::number(i));
    portDeviceList = new QComboBox(adapterFrame);
    portDeviceList->setObjectName(QStringLiteral("ComboPortDevice"));
    portDeviceList->setEditable(true);
    portDeviceList->setInsertPolicy(QComboBox::NoInsert);
    portDeviceList->setMinimumContentsLength(24);
    portDeviceLabel = new QLabel(QStringLiteral("Устройство порта:"), adapterFrame);
    portDeviceLabel->setObjectName(QStringLiteral("lblPortDevice"));
    auto* adapterForm = new QFormLayout(adapterFrame);
    adapterForm->addRow(QStringLiteral("Тип адаптера MicroLan:"), adapter);
    adapterForm->addRow(QStringLiteral("Номер коммуникационного порта:"), portNumber);
    adapterForm->addRow(portDeviceLabel, portDeviceList);

    auto* measureFrame = new QGroupBox(QStringLiteral("Измерения"), this);
    measureFrame->setObjectName(QStringLiteral("fraMeasure"));
    convertTime = new QLineEdit(measureFrame);
    convertTime->setObjectName(QStringLiteral("txtConvertTime"));
    updateInterval = new QLineEdit(measureFrame);
    updateInterval->setObjectName(QStringLiteral("txtUpdateInterval"));
    roundTo = new QComboBox(measureFrame);
    roundTo->setObjectName(QStringLiteral("ComboRoundTo"));
    // "знакa" ends in a Latin letter, as the program has always shown it.
    roundTo->addItems({QStringLiteral("0 знаков"), QStringLiteral("1 знакa"), QStringLiteral("2 знаков"),
                       QStringLiteral("3 знаков"), QStringLiteral("4 знаков")});
    fastMode = checkBox(QStringLiteral("CheckFastMode"), QStringLiteral("Быстрый опрос"), measureFrame);
    highRes = checkBox(QStringLiteral("CheckHighRes"), QStringLiteral("Высокое разрешение DS1820"), measureFrame);
    auto* measureForm = new QFormLayout(measureFrame);
    measureForm->addRow(QStringLiteral("Время конвертирования (uS):"), convertTime);
    measureForm->addRow(QStringLiteral("Интервал опроса (сек):"), updateInterval);
    measureForm->addRow(QStringLiteral("Округлять показания до"), roundTo);
    measureForm->addRow(fastMode);
    measureForm->addRow(highRes);

    auto* startFrame = new QGroupBox(QStringLiteral("Настройки запуска"), this);
    startFrame->setObjectName(QStringLiteral("fraStart"));
    startWithSystem = checkBox(QStringLiteral("CheckAutoStart"), QStringLiteral("Запускать с Windows"), startFrame);
    startMinimized =
        checkBox(QStringLiteral("CheckStartMinimized"), QStringLiteral("Свёртывать программу при запуске"), startFrame);
    showSplash = checkBox(QStringLiteral("CheckShowSplash"),
                          QStringLiteral("Показывать заставку программы при запуске"), startFrame);
    onWhenStart =
        checkBox(QStringLiteral("CheckOnWhenStart"), QStringLiteral("Включить наблюдение при запуске"), startFrame);
    auto* startColumn = new QVBoxLayout(startFrame);
    for (QCheckBox* box : {startWithSystem, startMinimized, showSplash, onWhenStart})
        startColumn->addWidget(box);

    auto* column = new QVBoxLayout(this);
    column->addWidget(adapterFrame);
    column->addWidget(measureFrame);
    column->addWidget(startFrame);
    column->addStretch();

    connect(adapter, &QComboBox::currentIndexChanged, this, &GeneralTab::adapterChanged);
}

void GeneralTab::fill(const Options& o, bool monitoringOn, bool startupEntryExists) {
    m_openedType = o.PortType;
    m_openedDevice = o.PortDevice;
    m_shownType = o.PortType;
    fillSerialDevices();
    portDeviceList->setEditText(o.PortDevice);
    {
        const QSignalBlocker block(adapter);
        adapter->setCurrentIndex(static_cast<int>(adapterTypes().indexOf(o.PortType)));
    }
    adapterChanged();
    // Item "16" stands for port 0.
    portNumber->setCurrentIndex(o.Port == 0 ? 15 : (o.Port >= 1 && o.Port <= 15 ? o.Port - 1 : -1));
    adapter->setEnabled(!monitoringOn);
    portNumber->setEnabled(!monitoringOn);
    if (monitoringOn)
        portDeviceList->setEnabled(false);

    convertTime->setText(QString::number(o.ConvertTime));
    updateInterval->setText(Numbers::floatText(o.UpdateInterval, locale()));
    const int decimals = o.sRoundTo.toInt();
    roundTo->setCurrentIndex(decimals >= 0 && decimals <= 4 ? decimals : -1);
    fastMode->setChecked(o.FastMode);
    highRes->setChecked(o.HighRes);
    startWithSystem->setChecked(startupEntryExists);
    startMinimized->setChecked(o.StartMinimized);
    showSplash->setChecked(o.ShowSplashScrn);
    onWhenStart->setChecked(o.OnWhenStart);
}

void GeneralTab::fillSerialDevices() {
    const QString text = portDeviceList->currentText();
    portDeviceList->clear();
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        portDeviceList->addItem(info.systemLocation());
    portDeviceList->setEditText(text);
}

void GeneralTab::adapterChanged() {
    const int type = portType(m_openedType);
    const bool simulated = type == onewire::PortType::Simulated;
    // A serial device means nothing to the simulated line and its file nothing to a serial adapter: the text
    // changes with the kind of adapter, and the one the dialog opened with comes back with its kind.
    if (isSerial(type) != isSerial(m_shownType) || simulated != (m_shownType == onewire::PortType::Simulated)) {
        const bool sameKind =
            isSerial(type) == isSerial(m_openedType) && simulated == (m_openedType == onewire::PortType::Simulated);
        portDeviceList->setEditText(sameKind ? m_openedDevice : QString());
    }
    m_shownType = type;
    portDeviceLabel->setText(simulated ? QStringLiteral("Файл линии:") : QStringLiteral("Устройство порта:"));
    portDeviceList->setToolTip(simulated ? QStringLiteral("Файл описания имитируемой линии; пусто - линия по умолчанию")
                                         : QStringLiteral("Последовательный порт, например /dev/ttyUSB0; пусто - "
                                                          "порт по номеру"));
    portDeviceList->setAccessibleName(portDeviceLabel->text());
    portDeviceList->setEnabled(adapter->isEnabled() && usesPortDevice(type));
    portDeviceLabel->setEnabled(usesPortDevice(type));
}

int GeneralTab::portType(int fallback) const {
    const int i = adapter->currentIndex();
    return i >= 0 && i < adapterTypes().size() ? adapterTypes()[i] : fallback;
}

int GeneralTab::port(int fallback) const {
    const int i = portNumber->currentIndex();
    if (i < 0)
        return fallback;
    return i == 15 ? 0 : i + 1;
}

QString GeneralTab::portDevice() const {
    // An adapter that takes no device leaves the option as it was, so it alone never reopens the session.
    return usesPortDevice(portType(m_openedType)) ? portDeviceList->currentText().trimmed() : m_openedDevice;
}
