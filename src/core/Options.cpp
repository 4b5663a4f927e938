#include "Options.h"

#include "ProgramFolder.h"
#include "SettingsStore.h"

#include <cmath>
#include <limits>

namespace OptionKeys {

namespace {

using O = Options;
using T = Type;

const Entry kTable[] = {
    {"Port", T::Int16, &O::Port},
    {"PortType", T::Int16, &O::PortType},
    {"PortDevice", T::Text, &O::PortDevice},
    {"ConvertTime", T::Int16, &O::ConvertTime},
    {"UpdateInterval", T::Float, &O::UpdateInterval},
    {"FastMode", T::Flag, &O::FastMode},
    {"HighRes", T::Flag, &O::HighRes},
    {"ShowToolBar", T::Flag, &O::ShowToolBar, Owner::Window},
    {"ShowToolBarCaption", T::Flag, &O::ShowToolBarCaption, Owner::Window},
    {"ShowStatusBar", T::Flag, &O::ShowStatusBar, Owner::Window},
    {"TrayIcon.Enabled", T::Flag, &O::TrayIconEnabled},
    {"TrayIcon.ObjectNum", T::Int16, &O::TrayIconObjectNum},
    {"TrayIcon.ObjectType", T::Int16, &O::TrayIconObjectType},
    {"TrayIcon.BalloonTooltips", T::Flag, &O::TrayIconBalloonTooltips},
    {"TrayIcon.RoundedValue", T::Flag, &O::TrayIconRoundedValue},
    {"TrayIcon.Character", T::Int16, &O::TrayIconCharacter},
    {"TrayIcon.ForeColor", T::Int32, &O::TrayIconForeColor},
    {"TrayIcon.BackColor", T::Int32, &O::TrayIconBackColor},
    {"SaveLog", T::Flag, &O::SaveLog},
    {"LogFileName", T::Text, &O::LogFileName},
    {"LogFileDir", T::Text, &O::LogFileDir},
    {"LogMaxSize", T::Int32, &O::LogMaxSize},
    {"LogSaveMethod", T::UInt8, &O::LogSaveMethod},
    {"LogDataSeparator", T::Text, &O::LogDataSeparator},
    {"LogFixedFileName", T::Flag, &O::LogFixedFileName},
    {"LogFixedNameFormat", T::Text, &O::LogFixedNameFormat},
    {"LogSaveInfostrings", T::Flag, &O::LogSaveInfostrings},
    {"LogSaveTitles", T::Flag, &O::LogSaveTitles},
    {"LogWriteDate", T::Flag, &O::LogWriteDate},
    {"LogWriteSymbols", T::Flag, &O::LogWriteSymbols},
    {"LogFixedWidth", T::Flag, &O::LogFixedWidth},
    {"LogDecimalSeparator", T::Text, &O::LogDecimalSeparator},
    {"DateForLogFormat", T::Text, &O::DateForLogFormat},
    {"TimeForLogFormat", T::Text, &O::TimeForLogFormat},
    {"LogWriteErrVal", T::Flag, &O::LogWriteErrVal},
    {"StartMinimized", T::Flag, &O::StartMinimized},
    {"ShowSplashScrn", T::Flag, &O::ShowSplashScrn},
    {"OnWhenStart", T::Flag, &O::OnWhenStart},
    {"SndEnabled", T::Flag, &O::SndEnabled},
    {"RdErrorSndEnabled", T::Flag, &O::RdErrorSndEnabled},
    {"RdErrorSndAlarmSnd", T::Text, &O::RdErrorSndAlarmSnd, Owner::Dialog, 255},
    {"RdErrorSndContPlay", T::Flag, &O::RdErrorSndContPlay},
    {"ExitAsMinimize", T::Flag, &O::ExitAsMinimize},
    {"MinimizeToTray", T::Flag, &O::MinimizeToTray},
    {"ShowGraphT", T::Flag, &O::ShowGraphT, Owner::ReadOnly},
    {"ShowLog", T::Flag, &O::ShowLog, Owner::Window},
    {"ShowTable", T::Flag, &O::ShowTable, Owner::Window},
    {"sRoundTo", T::Text, &O::sRoundTo},
    {"Mqtt.Enabled", T::Flag, &O::MqttEnabled},
    {"Mqtt.Host", T::Text, &O::MqttHost},
    {"Mqtt.Port", T::Int32, &O::MqttPort},
    {"Mqtt.User", T::Text, &O::MqttUser},
    {"Mqtt.Password", T::Text, &O::MqttPassword},
    {"Mqtt.TlsCaFile", T::Text, &O::MqttTlsCaFile},
    {"Mqtt.TopicPrefix", T::Text, &O::MqttTopicPrefix},
    {"Mqtt.Discovery", T::Flag, &O::MqttDiscovery},
    {"Mqtt.DiscoveryPrefix", T::Text, &O::MqttDiscoveryPrefix},
    {"OwServer.Enabled", T::Flag, &O::OwServerEnabled},
    {"OwServer.Listen", T::Text, &O::OwServerListen},
};

template <typename Int>
bool parseInteger(const QString& text, Int& out) {
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok) {
        // Whole numbers written as decimals ("5.0") still convert, as the store's text form allows.
        const double d = text.trimmed().toDouble(&ok);
        if (!ok || d != std::floor(d))
            return false;
        if (d < double(std::numeric_limits<Int>::min()) || d > double(std::numeric_limits<Int>::max()))
            return false;
        out = static_cast<Int>(d);
        return true;
    }
    if (v < qlonglong(std::numeric_limits<Int>::min()) || v > qlonglong(std::numeric_limits<Int>::max()))
        return false;
    out = static_cast<Int>(v);
    return true;
}

bool parseFlag(const QString& text, bool& out) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        out = true;
        return true;
    }
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        out = false;
        return true;
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (ok)
        out = v != 0.0;
    return ok;
}

} // namespace

std::span<const Entry> table() {
    return kTable;
}

const Entry* find(const QString& key) {
    for (const Entry& e : table()) {
        if (key == QLatin1String(e.key))
            return &e;
    }
    return nullptr;
}

QString toText(const Options& o, const Entry& e, const QLocale& locale) {
    return std::visit(
        [&](auto member) -> QString {
            const auto& v = o.*member;
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, bool>)
                return v ? QStringLiteral("True") : QStringLiteral("False");
            else if constexpr (std::is_same_v<V, float>)
                return Numbers::floatText(v, locale);
            else if constexpr (std::is_same_v<V, QString>)
                return v;
            else
                return QString::number(v);
        },
        e.field);
}

bool fromText(Options& o, const Entry& e, const QString& text, const QLocale& locale) {
    return std::visit(
        [&](auto member) -> bool {
            auto& v = o.*member;
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, bool>) {
                return parseFlag(text, v);
            } else if constexpr (std::is_same_v<V, float>) {
                float f = 0;
                if (!Numbers::parseFloat(text, locale, f) || !std::isfinite(f))
                    return false;
                v = f;
                return true;
            } else if constexpr (std::is_same_v<V, QString>) {
                v = e.maxLength > 0 ? text.left(e.maxLength) : text;
                return true;
            } else {
                return parseInteger(text, v);
            }
        },
        e.field);
}

} // namespace OptionKeys

Options Options::defaults(const QString& programFolder) {
    Options o;
    o.LogFileDir = ProgramFolder::defaultLogDir(programFolder);
    o.RdErrorSndAlarmSnd = ProgramFolder::defaultReadErrorSound(programFolder);
    return o;
}

Options Options::commandLineDefaults(const QString& programFolder) {
    Options o = defaults(programFolder);
    o.RdErrorSndContPlay = true;
    o.setRoundTo(1);
    return o;
}

Options Options::load(const SettingsStore& store, const QString& programFolder, const QLocale& locale) {
    const Options defaultValues = defaults(programFolder);
    Options o = defaultValues;
    for (const OptionKeys::Entry& e : OptionKeys::table()) {
        const auto text = store.value(OptionKeys::Section, QLatin1String(e.key));
        if (!text)
            continue;
        Options candidate = o;
        if (OptionKeys::fromText(candidate, e, *text, locale))
            o = std::move(candidate);
    }
    // sRoundTo outside "0".."4" is never written by the program: treat it as unconvertible.
    const QString r = o.sRoundTo.trimmed();
    if (r.size() != 1 || r[0] < QLatin1Char('0') || r[0] > QLatin1Char('4'))
        o.sRoundTo = defaultValues.sRoundTo;
    else
        o.sRoundTo = r;
    o.numberFormat = NumberFormat::withDecimals(o.sRoundTo.toInt());
    return o;
}

void Options::store(SettingsStore& store, const QLocale& locale) const {
    for (const OptionKeys::Entry& e : OptionKeys::table()) {
        if (e.owner == OptionKeys::Owner::Dialog)
            store.setValue(OptionKeys::Section, QLatin1String(e.key), OptionKeys::toText(*this, e, locale));
    }
}

void Options::storeViewOptions(SettingsStore& store) const {
    for (const OptionKeys::Entry& e : OptionKeys::table()) {
        if (e.owner == OptionKeys::Owner::Window)
            store.setValue(OptionKeys::Section, QLatin1String(e.key), OptionKeys::toText(*this, e, QLocale::c()));
    }
}

void Options::setRoundTo(int decimals) {
    numberFormat = NumberFormat::withDecimals(decimals);
    sRoundTo = QString::number(numberFormat.decimals());
}
