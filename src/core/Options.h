#pragma once

#include "NumberFormat.h"

#include <QLocale>
#include <QString>

#include <cstdint>
#include <span>
#include <variant>

class SettingsStore;

// The program's options, named after their keys in section "Options" (dots dropped: "TrayIcon.Enabled" is
// TrayIconEnabled). Loaded once at start; changed afterwards by the settings dialog and the main window.
struct Options {
    std::int16_t Port = 1;
    std::int16_t PortType = 1;
    QString PortDevice; // a device path that overrides the port number, e.g. /dev/ttyUSB0
    std::int16_t ConvertTime = 750;
    float UpdateInterval = 5;
    bool FastMode = false;
    bool HighRes = false;
    bool ShowToolBar = true;
    bool ShowToolBarCaption = false;
    bool ShowStatusBar = true;
    bool TrayIconEnabled = true;
    std::int16_t TrayIconObjectNum = 0;
    std::int16_t TrayIconObjectType = 1;
    bool TrayIconBalloonTooltips = true;
    bool TrayIconRoundedValue = false;
    std::int16_t TrayIconCharacter = 0;
    std::int32_t TrayIconForeColor = 16777215;
    std::int32_t TrayIconBackColor = 8323072;
    bool SaveLog = false;
    QString LogFileName = QStringLiteral("orvalis.log");
    QString LogFileDir;
    std::int32_t LogMaxSize = 1048576;
    std::uint8_t LogSaveMethod = 1;
    QString LogDataSeparator = QStringLiteral(";");
    bool LogFixedFileName = true;
    QString LogFixedNameFormat = QStringLiteral("yyyymmdd");
    bool LogSaveInfostrings = true;
    bool LogSaveTitles = true;
    bool LogWriteDate = true;
    bool LogWriteSymbols = true;
    bool LogFixedWidth = true;
    QString LogDecimalSeparator;
    QString DateForLogFormat = QStringLiteral("dd.mm.yy");
    QString TimeForLogFormat = QStringLiteral("hh:mm:ss");
    bool LogWriteErrVal = false;
    bool StartMinimized = false;
    bool ShowSplashScrn = true;
    bool OnWhenStart = false;
    bool SndEnabled = true;
    bool RdErrorSndEnabled = true;
    QString RdErrorSndAlarmSnd;
    bool RdErrorSndContPlay = false;
    bool ExitAsMinimize = false;
    bool MinimizeToTray = true;
    bool ShowGraphT = true;
    bool ShowLog = true;
    bool ShowTable = true;
    QString sRoundTo = QStringLiteral("4");
    bool MqttEnabled = false;
    QString MqttHost = QStringLiteral("localhost");
    std::int32_t MqttPort = 1883;
    QString MqttUser;
    QString MqttPassword;
    QString MqttTlsCaFile; // empty: no TLS
    QString MqttTopicPrefix = QStringLiteral("orvalis");
    bool MqttDiscovery = true;
    QString MqttDiscoveryPrefix = QStringLiteral("homeassistant");
    bool OwServerEnabled = false;
    QString OwServerListen = QStringLiteral("127.0.0.1:4304");

    // Derived from sRoundTo.
    NumberFormat numberFormat = NumberFormat::withDecimals(4);

    // The defaults of the table; folder-dependent ones point into programFolder.
    static Options defaults(const QString& programFolder);
    // The values of the "DEFAULT" switch: the defaults, with the read-error sound repeating and one decimal.
    static Options commandLineDefaults(const QString& programFolder);
    // Every key in table order; a missing or unconvertible value takes its default.
    static Options load(const SettingsStore& store, const QString& programFolder, const QLocale& locale = QLocale());
    // Writes every key the settings dialog owns ("ShowGraphT" and the view toggles are left to their owners).
    void store(SettingsStore& store, const QLocale& locale = QLocale()) const;
    // The view toggles the main window writes when it closes.
    void storeViewOptions(SettingsStore& store) const;

    void setRoundTo(int decimals);
    bool operator==(const Options&) const = default;
};

namespace OptionKeys {

inline const QString Section = QStringLiteral("Options");

enum class Type { Int16, Int32, UInt8, Float, Flag, Text };
// Who writes the key back: the settings dialog, the main window when it closes, or nobody.
enum class Owner { Dialog, Window, ReadOnly };

// One row of the options table: the key, its type and where it lives in Options. The default is the value
// of the field in Options::defaults().
struct Entry {
    const char* key;
    Type type;
    std::variant<std::int16_t Options::*, std::int32_t Options::*, std::uint8_t Options::*, float Options::*,
                 bool Options::*, QString Options::*>
        field;
    Owner owner = Owner::Dialog;
    int maxLength = 0; // texts only; 0 = unlimited
};

std::span<const Entry> table();
const Entry* find(const QString& key);

// Text forms of the store: flags "True"/"False", floats with the locale's separator.
QString toText(const Options& options, const Entry& entry, const QLocale& locale);
// False when the text does not convert; the field is then left as it is.
bool fromText(Options& options, const Entry& entry, const QString& text, const QLocale& locale);

} // namespace OptionKeys
