#include "SettingsDialog.h"

#include "Engine.h"
#include "GeneralTab.h"
#include "Integration.h"
#include "IntegrationTab.h"
#include "InterfaceTab.h"
#include "LogTab.h"
#include "MainWindow.h"
#include "NumberFormat.h"
#include "Options.h"
#include "ProgramHost.h"
#include "Prompts.h"
#include "SettingsStore.h"
#include "SoundTab.h"
#include "system/SoundPlayer.h"
#include "system/StartupEntry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

bool parseNumber(const QString& text, const QLocale& locale, double& out) {
    return Numbers::parseDouble(text, locale, out);
}

} // namespace

SettingsDialog::SettingsDialog(const DialogContext& context, StartupEntry& startup, QWidget* parent)
    : QDialog(parent)
    , m_c(context)
    , m_startup(startup) {
    setObjectName(QStringLiteral("frmSetup"));
    setWindowTitle(QStringLiteral("Настройка"));
    setModal(true);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    m_general = new GeneralTab(m_tabs);
    m_interface = new InterfaceTab(*m_c.devices, *m_c.objects, m_tabs);
    m_log = new LogTab(m_tabs);
    m_sound = new SoundTab(m_tabs);
    m_tabs->addTab(m_general, QStringLiteral("Основные"));
    m_tabs->addTab(m_interface, QStringLiteral("Интерфейс"));
    m_tabs->addTab(m_log, QStringLiteral("Лог"));
    m_tabs->addTab(m_sound, QStringLiteral("Звуки"));
    m_integration = new IntegrationTab(m_tabs);
    m_tabs->addTab(m_integration, QStringLiteral("Интеграция"));

    auto* okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("cmdOK"));
    okButton->setDefault(true);
    auto* cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    cancelButton->setObjectName(QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto* column = new QVBoxLayout(this);
    column->addWidget(m_tabs);
    column->addLayout(buttons);

    connect(okButton, &QPushButton::clicked, this, &SettingsDialog::ok);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_log->folderButton, &QPushButton::clicked, this, &SettingsDialog::chooseLogFolder);
    connect(m_sound->browse, &QPushButton::clicked, this, &SettingsDialog::chooseSoundFile);
    connect(m_sound->play, &QPushButton::clicked, this, &SettingsDialog::playSound);
    connect(m_interface, &InterfaceTab::foreColourChosen, this,
            [this](std::int32_t colour) { setTrayColour(true, colour); });
    connect(m_interface, &InterfaceTab::backColourChosen, this,
            [this](std::int32_t colour) { setTrayColour(false, colour); });

    fill();
}

QString SettingsDialog::convertTimeMessage() {
    return QStringLiteral("Данное поле должно иметь значение в интервале от 100 до 1000");
}

QString SettingsDialog::intervalMessage() {
    return QStringLiteral("Данное поле должно иметь значение в интервале от 0,01 до 86400");
}

QString SettingsDialog::maxSizeMessage() {
    return QStringLiteral("Данное поле может принимать значение 0 и от 1 до 10240");
}

QString SettingsDialog::trayChoiceMessage() {
    return QStringLiteral("Выберите объект или устройство для отображения в трее");
}

void SettingsDialog::fill() {
    const Options& o = *m_c.options;
    const bool monitoring = m_c.host && m_c.host->monitoringOn();
    for (QWidget* tab : std::initializer_list<QWidget*>{m_general, m_interface, m_log, m_sound, m_integration})
        tab->setLocale(locale());
    m_general->fill(o, monitoring, m_startup.exists());
    m_interface->fill(o);
    m_log->fill(o);
    m_sound->fill(o);
    m_integration->fill(o);
    m_tabs->setCurrentIndex(0);
}

bool SettingsDialog::refuse(QWidget* tab, QWidget* field, const QString& text) {
    m_tabs->setCurrentWidget(tab);
    field->setFocus();
    m_c.prompts->message(this, text, MessageIcon::None);
    return false;
}

bool SettingsDialog::validate(int& convertTimeMs, double& interval, double& maxSizeKb) {
    double convert = 0;
    if (!parseNumber(m_general->convertTime->text(), locale(), convert) || convert < 100 || convert > 1000)
        return refuse(m_general, m_general->convertTime, convertTimeMessage());
    if (!parseNumber(m_general->updateInterval->text(), locale(), interval) || interval < 0.01 || interval > 86400)
        return refuse(m_general, m_general->updateInterval, intervalMessage());
    if (!parseNumber(m_log->maxSize->text(), locale(), maxSizeKb) ||
        (maxSizeKb != 0 && (maxSizeKb < 1 || maxSizeKb > 10240)))
        return refuse(m_log, m_log->maxSize, maxSizeMessage());
    convertTimeMs = static_cast<int>(std::lround(convert));
    return true;
}

void SettingsDialog::storeKeys(std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        if (const OptionKeys::Entry* e = OptionKeys::find(QLatin1String(key)))
            m_c.store->setValue(OptionKeys::Section, QLatin1String(key),
                                OptionKeys::toText(*m_c.options, *e, locale()));
    }
}

// One restart when the adapter, its port or both changed: opening the session once on a half-changed setting
// (the new port with the old adapter) would only bring messages about a line nobody chose.
void SettingsDialog::restartSessionIfChanged() {
    Options& o = *m_c.options;
    const auto port = static_cast<std::int16_t>(m_general->port(o.Port));
    const auto portType = static_cast<std::int16_t>(m_general->portType(o.PortType));
    const QString device = m_general->portDevice();
    const bool portChanged = port != o.Port || device != o.PortDevice;
    const bool typeChanged = portType != o.PortType;
    if (!portChanged && !typeChanged)
        return;
    o.Port = port;
    o.PortDevice = device;
    o.PortType = portType;
    if (m_c.host) {
        m_c.host->endSession();
        m_c.host->initializing();
    }
    if (portChanged)
        storeKeys({"Port", "PortDevice"});
    if (typeChanged)
        storeKeys({"PortType"});
}

void SettingsDialog::ok() {
    int convertTimeMs = 0;
    double interval = 0;
    double maxSizeKb = 0;
    if (!validate(convertTimeMs, interval, maxSizeKb))
        return;
    QString integrationProblem;
    if (QWidget* field = m_integration->invalidField(integrationProblem)) {
        refuse(m_integration, field, integrationProblem);
        return;
    }
    Options& o = *m_c.options;

    if (m_general->roundTo->currentIndex() >= 0) {
        o.setRoundTo(m_general->roundTo->currentIndex());
        storeKeys({"sRoundTo"});
    }
    restartSessionIfChanged();

    o.ConvertTime = static_cast<std::int16_t>(convertTimeMs);
    o.UpdateInterval = static_cast<float>(interval);
    storeKeys({"ConvertTime", "UpdateInterval"});
    if (m_c.engine && m_c.engine->cycle().isWaiting())
        m_c.engine->cycle().StartWaiting();

    o.HighRes = m_general->highRes->isChecked();
    o.FastMode = m_general->fastMode->isChecked();
    o.SaveLog = m_log->saveLog->isChecked();
    o.LogSaveInfostrings = m_log->infoLines->isChecked();
    o.LogSaveTitles = m_log->titles->isChecked();
    o.LogWriteDate = m_log->date->isChecked();
    o.LogWriteSymbols = m_log->symbols->isChecked();
    o.LogFixedWidth = m_log->fixedWidth->isChecked();
    o.LogDataSeparator = m_log->separator->text();
    if (m_log->dailyFormat->currentIndex() >= 0)
        o.LogFixedNameFormat = m_log->dailyFormat->currentText();
    o.DateForLogFormat = m_log->dateFormat->currentText();
    o.TimeForLogFormat = m_log->timeFormat->currentText();
    o.LogDecimalSeparator = m_log->decimalSeparator->text();
    o.LogWriteErrVal = m_log->errorCodes->isChecked();
    o.TrayIconEnabled = m_interface->trayEnabled->isChecked();
    storeKeys({"HighRes", "FastMode", "SaveLog", "LogSaveInfostrings", "LogSaveTitles", "LogWriteDate",
               "LogWriteSymbols", "LogFixedWidth", "LogDataSeparator", "LogFixedNameFormat", "DateForLogFormat",
               "TimeForLogFormat", "LogDecimalSeparator", "LogWriteErrVal", "TrayIcon.Enabled"});

    if (m_interface->programIcon->isChecked()) {
        o.TrayIconObjectNum = 0;
    } else {
        const QString key = m_interface->selectedKey();
        if (key.isEmpty()) {
            m_c.prompts->message(this, trayChoiceMessage(), MessageIcon::Warning);
            m_tabs->setCurrentWidget(m_interface);
            m_interface->list->setFocus();
            return;
        }
        o.TrayIconObjectNum = static_cast<std::int16_t>(key.mid(8).toInt());
        o.TrayIconObjectType = key.startsWith(QLatin1String("Objects_")) ? 0 : 1;
    }
    o.TrayIconCharacter = m_interface->humidity->isChecked() ? 1 : 0;
    o.TrayIconBalloonTooltips = m_interface->balloons->isChecked();
    o.TrayIconRoundedValue = m_interface->roundedValue->isChecked();
    storeKeys({"TrayIcon.ObjectNum", "TrayIcon.ObjectType", "TrayIcon.Character", "TrayIcon.BalloonTooltips",
               "TrayIcon.RoundedValue", "TrayIcon.BackColor", "TrayIcon.ForeColor"});

    QString folder = m_log->folder->text();
    if (!folder.endsWith(QDir::separator()) && !folder.endsWith(QLatin1Char('/')))
        folder += QDir::separator();
    o.LogFileDir = folder;
    o.LogFileName = m_log->fileName->text();
    o.LogMaxSize = static_cast<std::int32_t>(std::llround(maxSizeKb * 1024));
    o.LogSaveMethod = m_log->everyPass->isChecked() ? 0 : 1;
    o.LogFixedFileName = m_log->fixedName->isChecked();
    o.RdErrorSndEnabled = m_sound->readErrorSound->isChecked();
    o.RdErrorSndContPlay = m_sound->continuous->isChecked();
    o.RdErrorSndAlarmSnd = m_sound->soundFile->text().left(255);
    o.StartMinimized = m_general->startMinimized->isChecked();
    o.ShowSplashScrn = m_general->showSplash->isChecked();
    o.OnWhenStart = m_general->onWhenStart->isChecked();
    storeKeys({"LogFileDir", "LogFileName", "LogMaxSize", "LogSaveMethod", "LogFixedFileName", "RdErrorSndEnabled",
               "RdErrorSndContPlay", "RdErrorSndAlarmSnd", "StartMinimized", "ShowSplashScrn", "OnWhenStart"});

    if (m_general->startWithSystem->isChecked())
        m_startup.write();
    else
        m_startup.remove();

    o.ExitAsMinimize = m_interface->exitAsMinimize->isChecked();
    o.MinimizeToTray = m_interface->minimizeToTray->isChecked();
    o.SndEnabled = m_sound->soundsEnabled->isChecked();
    storeKeys({"ExitAsMinimize", "MinimizeToTray", "SndEnabled"});
    if (m_c.window)
        m_c.window->applyMuteVisibility();

    m_integration->read(o);
    storeKeys({"Mqtt.Enabled", "Mqtt.Host", "Mqtt.Port", "Mqtt.User", "Mqtt.Password", "Mqtt.TlsCaFile",
               "Mqtt.TopicPrefix", "Mqtt.Discovery", "Mqtt.DiscoveryPrefix", "OwServer.Enabled", "OwServer.Listen"});
    m_c.store->sync();
    if (m_c.integration)
        m_c.integration->apply();
    accept();
}

void SettingsDialog::chooseLogFolder() {
    const QString chosen = m_c.prompts->folder(this, QStringLiteral("Select A Directory"), m_log->folder->text());
    if (chosen.isEmpty())
        return;
    QString folder = QDir::toNativeSeparators(chosen);
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    m_log->folder->setText(folder);
}

void SettingsDialog::chooseSoundFile() {
    const QString current = m_sound->soundFile->text().trimmed();
    const QString start = current.isEmpty() ? m_c.programFolder : current;
    const QString chosen =
        m_c.prompts->openFileName(this, QStringLiteral("Звуковой файл"), start,
                                  QStringLiteral("Звуковые файлы (*.wav *.Wav *.WAV);;Все файлы (*)"));
    if (!chosen.isEmpty())
        m_sound->soundFile->setText(QDir::toNativeSeparators(chosen));
}

void SettingsDialog::playSound() {
    if (m_c.sound)
        m_c.sound->playOnce(m_sound->soundFile->text().trimmed());
}

void SettingsDialog::setTrayColour(bool digits, std::int32_t colour) {
    (digits ? m_c.options->TrayIconForeColor : m_c.options->TrayIconBackColor) = colour;
    if (m_c.window)
        m_c.window->ModifyTray();
}
