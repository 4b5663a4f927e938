#include "ReadErrorAlarm.h"

#include "EngineLog.h"
#include "EngineView.h"
#include "Options.h"
#include "alarms/ThresholdAlarms.h"
#include "system/SoundPlayer.h"

namespace {
constexpr int BalloonTimeoutMs = 60000;
}

ReadErrorAlarm::ReadErrorAlarm(const DeviceTable& devices, const Options& options, const AlarmServices& services,
                               const ThresholdAlarms& thresholds)
    : m_devices(devices)
    , m_options(options)
    , m_services(services)
    , m_thresholds(thresholds) {}

void ReadErrorAlarm::raiseReadErrorAlarm(int device) {
    if (m_ReadErrorAlarmOn)
        return;
    const QString name = device >= 0 && static_cast<std::size_t>(device) < m_devices.size()
                             ? m_devices[static_cast<std::size_t>(device)].Name.text()
                             : QString();
    if (m_options.TrayIconEnabled && m_options.TrayIconBalloonTooltips) {
        const QString text = m_services.timeLine() + QStringLiteral("\r\n") +
                             QStringLiteral("Произошла ошибка при чтении датчика '") + name + QLatin1Char('\'');
        m_services.view.showBalloon(QStringLiteral("Внимание! "), text, BalloonIcon::Error, BalloonTimeoutMs);
    }
    if (m_options.SndEnabled && m_options.RdErrorSndEnabled) {
        const QString sound = m_options.RdErrorSndAlarmSnd.trimmed();
        if (m_options.RdErrorSndContPlay) {
            m_services.sound.playLooping(sound);
            m_services.view.setMuteEnabled(true);
        } else {
            m_services.sound.playOnce(sound);
        }
    }
    m_ReadErrorAlarmOn = true;
    qCDebug(lcEngine) << "read-error alarm raised by" << name;
    if (m_listener) {
        AlarmChange change;
        change.index = device;
        if (device >= 0 && static_cast<std::size_t>(device) < m_devices.size())
            change.value = m_devices[static_cast<std::size_t>(device)].Temperature;
        m_listener->alarmChanged(change);
    }
}

void ReadErrorAlarm::clearReadErrorAlarm() {
    if (!m_ReadErrorAlarmOn || m_thresholds.ActiveAlarms() != 0)
        return;
    if (m_options.SndEnabled)
        m_services.sound.stop();
    m_services.view.setMuteEnabled(false);
    m_ReadErrorAlarmOn = false;
    qCDebug(lcEngine) << "read-error alarm cleared";
    if (m_listener) {
        AlarmChange change;
        change.raised = false;
        m_listener->alarmChanged(change);
    }
}
