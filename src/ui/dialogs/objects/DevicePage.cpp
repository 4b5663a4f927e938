#include "DevicePage.h"

#include "DeviceGrid.h"
#include "Engine.h"
#include "LptControlTab.h"
#include "MainWindow.h"
#include "PageSupport.h"
#include "ProgramHost.h"
#include "Prompts.h"
#include "TableEdits.h"
#include "alarms/RunProgram.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QStringList LimitCaptions = {QStringLiteral("t° max"), QStringLiteral("t° min"), QStringLiteral("f max"),
                                   QStringLiteral("f min")};
const QString NoPair = QStringLiteral("- - - - - - - - - -");

// A tab page holding one frame; the caller fills the frame and then adds the page, so that the page's size
// is taken from the filled frame.
QGroupBox* framedTab(const QString& frameCaption) {
    auto* tab = new QWidget;
    auto* outer = new QVBoxLayout(tab);
    auto* frame = new QGroupBox(frameCaption);
    outer->addWidget(frame);
    outer->addStretch();
    return frame;
}

QCheckBox* checkBox(const QString& name, const QString& caption) {
    auto* box = new QCheckBox(caption);
    box->setObjectName(name);
    return box;
}

QLineEdit* readOnlyBox(const QString& name, const QString& accessibleName) {
    auto* box = new QLineEdit;
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setAccessibleName(accessibleName);
    return box;
}

} // namespace

DevicePage::DevicePage(const DialogContext& context, QWidget* parent)
    : QTabWidget(parent)
    , m_context(context) {
    setObjectName(QStringLiteral("DeviceTabs"));
    // Every tab caption stays in sight; the window is sized to hold them.
    setUsesScrollButtons(false);
    buildMainTab();
    buildAlarmTab();
    buildProgramTab();
    auto* lptPage = new QWidget;
    auto* lptLayout = new QVBoxLayout(lptPage);
    lptLayout->setContentsMargins(0, 0, 0, 0);
    m_lptTab = new LptControlTab(m_context);
    lptLayout->addWidget(m_lptTab);
    addTab(lptPage, QStringLiteral("Управление"));
    buildPairTab();
}

QWidget* DevicePage::buildMainTab() {
    QGroupBox* frame = framedTab(QStringLiteral("Основные настройки и информация"));
    auto* grid = new QGridLayout(frame);
    m_Check3[0] = checkBox(QStringLiteral("Check3_0"), QStringLiteral("Термометр включен"));
    grid->addWidget(m_Check3[0], 0, 0, 1, 4);
    m_Text2[0] = readOnlyBox(QStringLiteral("Text2_0"), QStringLiteral("Серийный номер"));
    grid->addWidget(new QLabel(QStringLiteral("Серийный номер:")), 1, 0);
    grid->addWidget(m_Text2[0], 1, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Байты пользователя:")), 2, 0);
    m_Text2[1] = readOnlyBox(QStringLiteral("Text2_1"), QStringLiteral("TH"));
    m_Text2[2] = readOnlyBox(QStringLiteral("Text2_2"), QStringLiteral("TL"));
    auto* bytes = new QHBoxLayout;
    bytes->addWidget(new QLabel(QStringLiteral("TH:")));
    bytes->addWidget(m_Text2[1]);
    bytes->addWidget(new QLabel(QStringLiteral("TL:")));
    bytes->addWidget(m_Text2[2]);
    grid->addLayout(bytes, 2, 1, 1, 3);
    m_Combo3 = new QComboBox;
    m_Combo3->setObjectName(QStringLiteral("Combo3"));
    m_Combo3->addItems(
        {QStringLiteral("9-bit"), QStringLiteral("10-bit"), QStringLiteral("11-bit"), QStringLiteral("12-bit")});
    m_Combo3->setEnabled(false);
    m_Combo3->setAccessibleName(QStringLiteral("Разрешение"));
    grid->addWidget(new QLabel(QStringLiteral("Разрешение:")), 3, 0);
    grid->addWidget(m_Combo3, 3, 1);
    m_Text2[3] = readOnlyBox(QStringLiteral("Text2_3"), QStringLiteral("Питание"));
    grid->addWidget(new QLabel(QStringLiteral("Питание:")), 3, 2);
    grid->addWidget(m_Text2[3], 3, 3);
    m_Text2[4] = new QLineEdit;
    m_Text2[4]->setObjectName(QStringLiteral("Text2_4"));
    m_Text2[4]->setMaxLength(30);
    m_Text2[4]->setAlignment(Qt::AlignRight);
    auto* correction = new QLabel(QStringLiteral("Поправка показаний (°С):"));
    correction->setBuddy(m_Text2[4]);
    grid->addWidget(correction, 4, 0, 1, 2);
    grid->addWidget(m_Text2[4], 4, 2, 1, 2);
    m_CheckWriteToLog2[0] =
        checkBox(QStringLiteral("CheckWriteToLog2_0"), QStringLiteral("Сохранять показания температуры в лог-файле"));
    grid->addWidget(m_CheckWriteToLog2[0], 5, 0, 1, 4);
    auto* last = new QGroupBox(QStringLiteral("Последнее считанное значение"));
    auto* lastLayout = new QVBoxLayout(last);
    m_CheckSaveLastValues =
        checkBox(QStringLiteral("CheckSaveLastValues"), QStringLiteral("Сохранять в отдельном файле"));
    m_CheckAddUnixTime =
        checkBox(QStringLiteral("CheckAddUnixTime"), QStringLiteral("Добавить дату/время в формате UnixTime"));
    lastLayout->addWidget(m_CheckSaveLastValues);
    lastLayout->addWidget(m_CheckAddUnixTime);
    grid->addWidget(last, 6, 0, 1, 4);

    connect(m_Check3[0], &QCheckBox::clicked, this, &DevicePage::userEdit);
    connect(m_Text2[4], &QLineEdit::textEdited, this, &DevicePage::userEdit);
    connect(m_CheckWriteToLog2[0], &QCheckBox::clicked, this, &DevicePage::userEdit);
    connect(m_CheckSaveLastValues, &QCheckBox::clicked, this,
            [this] { m_CheckAddUnixTime->setEnabled(m_CheckSaveLastValues->isChecked()); });
    addTab(frame->parentWidget(), QStringLiteral("Основные"));
    return frame;
}

QWidget* DevicePage::buildAlarmTab() {
    QGroupBox* frame = framedTab(QStringLiteral("Настройки сигнала тревоги отклонения параметров"));
    auto* grid = new QGridLayout(frame);
    m_Check3[2] = checkBox(QStringLiteral("Check3_2"), QStringLiteral("Звуковой сигнал тревоги"));
    grid->addWidget(m_Check3[2], 0, 0, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("Параметр:")), 1, 0, 1, 2);
    m_soundHeading = new QLabel(QStringLiteral("Звуковой файл:"));
    grid->addWidget(m_soundHeading, 1, 2, 1, 3);
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(LimitCaptions[i]);
        m_Text3[i] = new QLineEdit;
        m_Text3[i]->setObjectName(QStringLiteral("Text3_%1").arg(i));
        m_Text3[i]->setMaxLength(5);
        m_Text3[i]->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("-55,50")) + 12);
        label->setBuddy(m_Text3[i]);
        grid->addWidget(label, i + 2, 0);
        grid->addWidget(m_Text3[i], i + 2, 1);
        m_wav[i] =
            PathRow::create(grid, i + 2, 2, QStringLiteral("txtPathToWav2_%1").arg(i),
                            QStringLiteral("OpenWavButton2_%1").arg(i), QStringLiteral("PlaySNDButton2_%1").arg(i));
        m_wav[i].nameRow(LimitCaptions[i]);
        connect(m_Text3[i], &QLineEdit::textEdited, this, &DevicePage::userEdit);
        // The limit shown beside the programs and the outputs is the one being typed.
        connect(m_Text3[i], &QLineEdit::textChanged, this, [this, i](const QString& text) {
            m_Text5[i]->setText(text);
            m_lptTab->setLimitText(i, text);
        });
        connect(m_wav[i].path, &QLineEdit::textChanged, this, &DevicePage::userEdit);
        connect(m_wav[i].open, &QToolButton::clicked, this,
                [this, i] { PageSupport::chooseFile(m_context, window(), m_wav[i].path, true); });
        connect(m_wav[i].action, &QToolButton::clicked, this,
                [this, i] { PageSupport::playSound(m_context, m_wav[i].path); });
    }
    m_Check3[3] = checkBox(QStringLiteral("Check3_3"), QStringLiteral("Непрерывное воспроизведение"));
    grid->addWidget(m_Check3[3], 6, 0, 1, 5);
    grid->setColumnStretch(2, 1);
    connect(m_Check3[2], &QCheckBox::clicked, this, [this] {
        applySoundRule();
        userEdit();
    });
    connect(m_Check3[3], &QCheckBox::clicked, this, &DevicePage::userEdit);
    addTab(frame->parentWidget(), QStringLiteral("Сигнал"));
    return frame;
}

QWidget* DevicePage::buildProgramTab() {
    QGroupBox* frame = framedTab(QStringLiteral("Программы, запускаемые при отклонении параметров"));
    auto* grid = new QGridLayout(frame);
    m_Check3[5] = checkBox(QStringLiteral("Check3_5"), QStringLiteral("Запускать на исполнение"));
    grid->addWidget(m_Check3[5], 0, 0, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("Файл:")), 1, 2, 1, 3);
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(LimitCaptions[i]);
        m_Text5[i] = new QLineEdit;
        m_Text5[i]->setObjectName(QStringLiteral("Text5_%1").arg(i));
        m_Text5[i]->setEnabled(false);
        m_Text5[i]->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("-55,50")) + 12);
        label->setBuddy(m_Text5[i]);
        grid->addWidget(label, i + 2, 0);
        grid->addWidget(m_Text5[i], i + 2, 1);
        m_prog[i] = PathRow::create(grid, i + 2, 2, QStringLiteral("txtPathToProg2_%1").arg(i),
                                    QStringLiteral("OpenProgButton2_%1").arg(i),
                                    QStringLiteral("RunProgButton2_%1").arg(i), "!");
        m_prog[i].nameRow(LimitCaptions[i]);
        connect(m_prog[i].open, &QToolButton::clicked, this,
                [this, i] { PageSupport::chooseFile(m_context, window(), m_prog[i].path, false); });
        connect(m_prog[i].action, &QToolButton::clicked, this, [this, i] {
            if (m_context.launcher != nullptr)
                RunProgram(*m_context.launcher, m_prog[i].path->text());
        });
    }
    grid->setColumnStretch(2, 1);
    connect(m_Check3[5], &QCheckBox::clicked, this, [this] {
        applyProgramRule();
        userEdit();
    });
    addTab(frame->parentWidget(), QStringLiteral("Выполнить"));
    return frame;
}

QWidget* DevicePage::buildPairTab() {
    QGroupBox* frame = framedTab(QStringLiteral("Дополнительные параметры"));
    auto* grid = new QGridLayout(frame);
    m_Check3[1] = checkBox(QStringLiteral("Check3_1"), QStringLiteral("Использовать для измерения влажности"));
    grid->addWidget(m_Check3[1], 0, 0, 1, 3);
    m_stateLabel = new QLabel(QStringLiteral("Состояние:"));
    m_Option1[0] = new QRadioButton(QStringLiteral("Сухой"));
    m_Option1[0]->setObjectName(QStringLiteral("Option1_0"));
    m_Option1[1] = new QRadioButton(QStringLiteral("Влажный"));
    m_Option1[1]->setObjectName(QStringLiteral("Option1_1"));
    grid->addWidget(m_stateLabel, 1, 0);
    grid->addWidget(m_Option1[0], 1, 1);
    grid->addWidget(m_Option1[1], 1, 2);
    m_pairLabel = new QLabel(QStringLiteral("Термометр - пара:"));
    m_pairList = new QComboBox;
    m_pairList->setObjectName(QStringLiteral("Combo1_1"));
    m_pairLabel->setBuddy(m_pairList);
    grid->addWidget(m_pairLabel, 2, 0);
    grid->addWidget(m_pairList, 2, 1, 1, 2);
    m_CheckWriteToLog2[1] =
        checkBox(QStringLiteral("CheckWriteToLog2_1"), QStringLiteral("Сохранять показания влажности в лог-файле"));
    grid->addWidget(m_CheckWriteToLog2[1], 3, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    connect(m_Check3[1], &QCheckBox::clicked, this, [this] {
        applyPairRule();
        userEdit();
    });
    for (QRadioButton* option : m_Option1)
        connect(option, &QRadioButton::clicked, this, &DevicePage::applyHumidityLogRule);
    connect(m_pairList, &QComboBox::activated, this, &DevicePage::userEdit);
    connect(m_CheckWriteToLog2[1], &QCheckBox::clicked, this, &DevicePage::userEdit);
    addTab(frame->parentWidget(), QStringLiteral("Дополнительно"));
    return frame;
}

bool DevicePage::monitoringOn() const {
    return m_context.host != nullptr && m_context.host->monitoringOn();
}

void DevicePage::userEdit() {
    if (m_PageLoaded)
        emit edited();
}

void DevicePage::LoadDevicePage(int device) {
    m_PageLoaded = false;
    m_device = device;
    ++m_readGeneration;
    const DeviceRecord& d = (*m_context.devices)[std::size_t(device)];
    if (device >= 1) {
        showSensorFields(QString(), QString(), QString(), QString());
        readSensor();
    } else {
        showSensorFields(QString(), QString(), QString(), QString());
    }
    setCurrentIndex(0);
    QString serial;
    if (device >= 1)
        for (int i = 0; i < 8; ++i)
            serial += QString::number(d.Rom[i]) + QLatin1Char(' ');
    m_Text2[0]->setText(serial);
    const std::array<float, 4> limits = {d.TempMax, d.TempMin, d.HumMax, d.HumMin};
    for (int i = 0; i < 4; ++i)
        m_Text3[i]->setText(PageSupport::numberText(limits[i]));
    const std::array<float, 4> progLimits = {d.ProgTempMax, d.ProgTempMin, d.ProgHumMax, d.ProgHumMin};
    const std::array<QString, 4> wav = {d.WavPathTempMax.text(), d.WavPathTempMin.text(), d.WavPathHumMax.text(),
                                        d.WavPathHumMin.text()};
    const std::array<QString, 4> prog = {d.ProgPathTempMax.text(), d.ProgPathTempMin.text(), d.ProgPathHumMax.text(),
                                         d.ProgPathHumMin.text()};
    for (int i = 0; i < 4; ++i) {
        m_Text5[i]->setText(PageSupport::numberText(progLimits[i]));
        m_wav[i].path->setText(wav[i].trimmed());
        m_prog[i].path->setText(prog[i].trimmed());
    }
    m_Text2[4]->setText(PageSupport::numberText(d.Correction));
    m_CheckWriteToLog2[0]->setChecked(d.LogTemperature);
    m_CheckSaveLastValues->setChecked(d.SaveLastValue);
    m_CheckAddUnixTime->setChecked(d.LastValueUnixTime);
    m_CheckWriteToLog2[1]->setChecked(d.LogHumidity);
    m_Check3[0]->setChecked(d.Enabled);
    m_Check3[1]->setChecked(d.PairDevice != 0);
    m_Check3[2]->setChecked(d.SoundAlarm);
    m_Check3[3]->setChecked(d.ContinuousSound);
    m_Check3[5]->setChecked(d.RunPrograms);
    m_Option1[d.IsWet ? 1 : 0]->setChecked(true);

    const int object = d.ObjectIndex;
    const bool pairable = device >= 1 && object >= 1 && object <= Tables::lastIndex(*m_context.objects) &&
                          (*m_context.objects)[std::size_t(object)].DeviceCount > 1;
    m_Check3[1]->setEnabled(pairable);
    if (pairable) {
        fillPairList();
    } else {
        m_pairList->clear();
        m_pairList->addItem(NoPair);
        m_PairMap = {0};
        m_pairList->setCurrentIndex(0);
    }
    m_lptTab->load(device, {m_Text3[0]->text(), m_Text3[1]->text(), m_Text3[2]->text(), m_Text3[3]->text()});
    applyRules();
    m_CheckWriteToLog2[0]->setEnabled(true);
    if (monitoringOn() && device >= 1) {
        for (QWidget* w :
             std::initializer_list<QWidget*>{m_CheckWriteToLog2[0], m_CheckWriteToLog2[1], m_Check3[1], m_Option1[0],
                                             m_Option1[1], m_stateLabel, m_pairLabel, m_pairList})
            w->setEnabled(false);
    }
    m_PageLoaded = true;
}

void DevicePage::fillPairList() {
    m_pairList->clear();
    m_pairList->addItem(NoPair);
    m_PairMap = {0};
    const DeviceRecord& d = (*m_context.devices)[std::size_t(m_device)];
    const ObjectRecord& o = (*m_context.objects)[std::size_t(d.ObjectIndex)];
    for (int k = 1; k <= o.DeviceCount && k < o.Devices.size(); ++k) {
        const int other = o.Devices[k];
        if (other == m_device || other < 1 || other > Tables::lastIndex(*m_context.devices))
            continue;
        const DeviceRecord& candidate = (*m_context.devices)[std::size_t(other)];
        if (candidate.PairDevice != 0 && candidate.PairDevice != m_device)
            continue;
        m_pairList->addItem(candidate.Name.text().trimmed());
        m_PairMap.append(static_cast<std::int16_t>(other));
    }
    m_pairList->setCurrentIndex(0);
    if (d.PairDevice != 0) {
        const int k = static_cast<int>(m_PairMap.indexOf(d.PairDevice));
        if (k > 0)
            m_pairList->setCurrentIndex(k);
    }
}

void DevicePage::readSensor() {
    if (m_context.engine == nullptr)
        return;
    const int generation = m_readGeneration;
    QPointer<DevicePage> self(this);
    m_context.engine->sensorConfig().ReadSensorConfig(m_device, [self, generation](const SensorConfig::Fields& f) {
        // The answer of a page that has since been left is not shown on the next one.
        if (self == nullptr || self->m_readGeneration != generation)
            return;
        if (f.th)
            self->m_Text2[1]->setText(*f.th);
        if (f.tl)
            self->m_Text2[2]->setText(*f.tl);
        if (f.power)
            self->m_Text2[3]->setText(*f.power);
        if (f.resolution) {
            const int k = self->m_Combo3->findText(*f.resolution);
            self->m_Combo3->setCurrentIndex(k);
            self->m_Combo3->setPlaceholderText(k < 0 ? *f.resolution : QString());
        }
    });
}

void DevicePage::showSensorFields(const QString& th, const QString& tl, const QString& power,
                                  const QString& resolution) {
    m_Text2[1]->setText(th);
    m_Text2[2]->setText(tl);
    m_Text2[3]->setText(power);
    m_Combo3->setCurrentIndex(m_Combo3->findText(resolution));
    m_Combo3->setPlaceholderText(QString());
}

void DevicePage::applyRules() {
    m_CheckAddUnixTime->setEnabled(m_CheckSaveLastValues->isChecked());
    applyPairRule();
    applySoundRule();
    applyProgramRule();
}

void DevicePage::applySoundRule() {
    const bool on = m_Check3[2]->isChecked();
    for (const PathRow& row : m_wav)
        row.setEnabled(on);
    m_Check3[3]->setEnabled(on);
    m_soundHeading->setEnabled(on);
}

void DevicePage::applyProgramRule() {
    const bool on = m_Check3[5]->isChecked();
    for (const PathRow& row : m_prog)
        row.setEnabled(on);
}

void DevicePage::applyPairRule() {
    const bool on = m_Check3[1]->isChecked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_Option1[0], m_Option1[1], m_stateLabel, m_pairLabel, m_pairList})
        w->setEnabled(on);
    if (!on)
        m_pairList->setCurrentIndex(0);
    applyHumidityLogRule();
}

void DevicePage::applyHumidityLogRule() {
    const bool on = m_Check3[1]->isChecked() && m_Option1[1]->isChecked();
    m_CheckWriteToLog2[1]->setEnabled(on);
    if (!on)
        m_CheckWriteToLog2[1]->setChecked(false);
}

void DevicePage::fail(const QString& text, int tab, QWidget* field) {
    if (m_context.prompts != nullptr)
        m_context.prompts->message(window(), text, MessageIcon::Warning);
    setCurrentIndex(tab);
    field->setFocus();
}

bool DevicePage::CheckDevicePage() {
    if (m_device < 0)
        return true;
    if (m_Check3[1]->isChecked() && m_Check3[1]->isEnabled() && m_pairList->currentIndex() <= 0) {
        fail(QStringLiteral("Для измерения влажности требуется выбрать пару - сухой датчик температуры"), 4,
             m_pairList);
        return false;
    }
    float tMax = 0, tMin = 0, fMax = 0, fMin = 0, correction = 0;
    const QString tMaxRange = QStringLiteral("Значение t° max должно находиться в пределах от -55 до 125!");
    const QString tMinRange = QStringLiteral("Значение t° min должно находиться в пределах от -55 до 125!");
    const QString fMaxRange = QStringLiteral("Значение f max должно находиться в пределах от 0 до 100!");
    const QString fMinRange = QStringLiteral("Значение f min должно находиться в пределах от 0 до 100!");
    if (!PageSupport::readNumber(m_Text3[0]->text(), tMax) || tMax < -55 || tMax > 125) {
        fail(tMaxRange, 1, m_Text3[0]);
        return false;
    }
    if (!PageSupport::readNumber(m_Text3[1]->text(), tMin) || tMin < -55 || tMin > 125) {
        fail(tMinRange, 1, m_Text3[1]);
        return false;
    }
    if (tMin > tMax) {
        fail(QStringLiteral("Значение t° min не может быть больше значения t° max!"), 1, m_Text3[0]);
        return false;
    }
    if (!PageSupport::readNumber(m_Text3[2]->text(), fMax) || fMax < 0 || fMax > 100) {
        fail(fMaxRange, 1, m_Text3[2]);
        return false;
    }
    if (!PageSupport::readNumber(m_Text3[3]->text(), fMin) || fMin < 0 || fMin > 100) {
        fail(fMinRange, 1, m_Text3[3]);
        return false;
    }
    if (fMin > fMax) {
        fail(QStringLiteral("Значение f min не может быть больше значения f max!"), 1, m_Text3[2]);
        return false;
    }
    if (!PageSupport::readNumber(m_Text2[4]->text(), correction) || correction < -10 || correction > 10) {
        fail(QStringLiteral("Значение коррекции температуры должно находиться в пределах от -10 до 10!"), 0,
             m_Text2[4]);
        return false;
    }
    const DeviceRecord& d = (*m_context.devices)[std::size_t(m_device)];
    if (tMax != d.TempMax || tMin != d.TempMin)
        m_LimitsChanged = true;
    return true;
}

void DevicePage::StoreDevicePage() {
    if (m_device < 0 || m_device > Tables::lastIndex(*m_context.devices))
        return;
    DeviceRecord& d = (*m_context.devices)[std::size_t(m_device)];
    std::array<float*, 4> limits = {&d.TempMax, &d.TempMin, &d.HumMax, &d.HumMin};
    for (int i = 0; i < 4; ++i)
        PageSupport::readNumber(m_Text3[i]->text(), *limits[i]);
    d.WavPathTempMax.setText(m_wav[0].path->text());
    d.WavPathTempMin.setText(m_wav[1].path->text());
    d.WavPathHumMax.setText(m_wav[2].path->text());
    d.WavPathHumMin.setText(m_wav[3].path->text());
    d.ProgTempMax = d.TempMax;
    d.ProgTempMin = d.TempMin;
    d.ProgHumMax = d.HumMax;
    d.ProgHumMin = d.HumMin;
    d.ProgPathTempMax.setText(m_prog[0].path->text());
    d.ProgPathTempMin.setText(m_prog[1].path->text());
    d.ProgPathHumMax.setText(m_prog[2].path->text());
    d.ProgPathHumMin.setText(m_prog[3].path->text());
    d.RunPrograms = m_Check3[5]->isChecked();
    d.SoundAlarm = m_Check3[2]->isChecked();
    d.ContinuousSound = m_Check3[3]->isChecked();
    d.Enabled = m_Check3[0]->isChecked();
    PageSupport::readNumber(m_Text2[4]->text(), d.Correction);
    d.LogTemperature = m_CheckWriteToLog2[0]->isChecked();
    d.LogHumidity = m_CheckWriteToLog2[1]->isChecked();
    d.SaveLastValue = m_CheckSaveLastValues->isChecked();
    d.LastValueUnixTime = m_CheckAddUnixTime->isChecked();
    m_lptTab->store(d);
    if (m_device == 0)
        return;

    int q = 0;
    if (m_Check3[1]->isChecked()) {
        const int k = m_pairList->currentIndex();
        q = k >= 0 && k < m_PairMap.size() ? m_PairMap[k] : 0;
    }
    TableEdits::storePair(*m_context.devices, m_device, q, m_Option1[1]->isChecked());

    if (!monitoringOn() && m_LimitsChanged) {
        if (m_context.engine != nullptr)
            m_context.engine->sensorConfig().WriteSensorLimits(m_device);
        m_LimitsChanged = false;
    }
    if (m_context.window != nullptr) {
        DeviceGrid* grid = m_context.window->grid();
        grid->setRowRefreshRequested(true);
        grid->DS1820_Set(m_device);
    }
}
