#include "ThresholdAlarms.h"

#include "EngineLog.h"
#include "EngineView.h"
#include "NumberFormat.h"
#include "Options.h"
#include "ReadingCode.h"
#include "alarms/LptOutputs.h"
#include "alarms/RunProgram.h"
#include "system/SoundPlayer.h"

#include <array>
#include <cmath>

namespace {

constexpr int BalloonTimeoutMs = 60000;
constexpr std::size_t Above = 0;
constexpr std::size_t Below = 1;

using Path = FixedText<255>;

// What one kind of alarm reads from its record type.
template <typename Record>
struct Rule {
    float Record::*value;
    float Record::*min;
    float Record::*max;
    bool Record::*alarmOn;
    std::array<Path Record::*, 2> sound; // above, below
    int column;
    std::int32_t normalBackground;
    const char16_t* subject;
};

// What a device alarm starts and switches: the programs and the output elements of each side.
struct DeviceOutputs {
    std::array<Path DeviceRecord::*, 2> program; // above, below
    std::int32_t DeviceRecord::*port;
    std::array<std::size_t, 2> element; // of LptChannel, LptAction, LptNormal
};

using D = DeviceRecord;
using O = ObjectRecord;

const Rule<D> kDeviceTemp{&D::Temperature,
                          &D::TempMin,
                          &D::TempMax,
                          &D::TempAlarmOn,
                          {&D::WavPathTempMax, &D::WavPathTempMin},
                          TableColumn::Value,
                          EngineColour::White,
                          u"Температура датчика '"};
const DeviceOutputs kDeviceTempOutputs{{&D::ProgPathTempMax, &D::ProgPathTempMin}, &D::LptPortTemp, {0, 1}};

const Rule<D> kDeviceHum{&D::Humidity,
                         &D::HumMin,
                         &D::HumMax,
                         &D::HumAlarmOn,
                         {&D::WavPathHumMax, &D::WavPathHumMin},
                         TableColumn::Humidity,
                         EngineColour::White,
                         u"Влажность датчика '"};
const DeviceOutputs kDeviceHumOutputs{{&D::ProgPathHumMax, &D::ProgPathHumMin}, &D::LptPortHum, {2, 3}};

const Rule<O> kObjectTemp{&O::Temperature,
                          &O::TempMin,
                          &O::TempMax,
                          &O::TempAlarmOn,
                          {&O::WavPathTempMax, &O::WavPathTempMin},
                          TableColumn::Value,
                          EngineColour::LightGrey,
                          u"Температура объекта '"};

const Rule<O> kObjectHum{&O::Humidity,
                         &O::HumMin,
                         &O::HumMax,
                         &O::HumAlarmOn,
                         {&O::WavPathHumMax, &O::WavPathHumMin},
                         TableColumn::Humidity,
                         EngineColour::LightGrey,
                         u"Влажность объекта '"};

template <typename Table>
auto* recordAt(Table& table, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < table.size() ? &table[static_cast<std::size_t>(index)]
                                                                        : nullptr;
}

} // namespace

// One row of the table resolved against one record: everything the check reads and the flag it keeps.
struct ThresholdAlarms::Check {
    float value;
    float min;
    float max;
    bool& alarmOn;
    int row;
    int column;
    std::int32_t normalBackground;
    // The texts are read from the record only when an alarm starts or ends: decoding them for every record of
    // every pass cost more than the rest of the check.
    const char16_t* subject;
    const FixedText<30>* name;
    bool soundAlarm;
    bool continuousSound;
    std::array<const Path*, 2> sound;
    // Devices only: objects start no programs and switch no outputs.
    const DeviceRecord* device = nullptr;
    std::array<const Path*, 2> program{};
    std::int32_t port = 0;
    std::array<std::size_t, 2> element{};
    // For the listener: which record, and temperature or humidity.
    bool object = false;
    int index = 0;
    bool humidity = false;

    template <typename Record>
    static Check make(Record& r, const Rule<Record>& rule) {
        return Check{r.*rule.value,         r.*rule.min,       r.*rule.max,
                     r.*rule.alarmOn,       r.GridRow,         rule.column,
                     rule.normalBackground, rule.subject,      &r.Name,
                     r.SoundAlarm,          r.ContinuousSound, {&(r.*rule.sound[Above]), &(r.*rule.sound[Below])}};
    }

    QString what() const { return QString::fromUtf16(subject) + name->text(); }

    static Check make(DeviceRecord& d, const Rule<DeviceRecord>& rule, const DeviceOutputs& outputs) {
        Check c = make(d, rule);
        c.device = &d;
        c.program = {&(d.*outputs.program[Above]), &(d.*outputs.program[Below])};
        c.port = d.*outputs.port;
        c.element = outputs.element;
        return c;
    }
};

ThresholdAlarms::ThresholdAlarms(DeviceTable& devices, ObjectTable& objects, const Options& options,
                                 const AlarmServices& services, LptOutputs& lpt)
    : m_devices(devices)
    , m_objects(objects)
    , m_options(options)
    , m_services(services)
    , m_lpt(lpt) {}

void ThresholdAlarms::CheckDeviceTempAlarm(int device) {
    if (DeviceRecord* d = recordAt(m_devices, device)) {
        Check c = Check::make(*d, kDeviceTemp, kDeviceTempOutputs);
        c.index = device;
        check(c);
    }
}

void ThresholdAlarms::CheckDeviceHumAlarm(int device) {
    if (DeviceRecord* d = recordAt(m_devices, device)) {
        Check c = Check::make(*d, kDeviceHum, kDeviceHumOutputs);
        c.index = device;
        c.humidity = true;
        check(c);
    }
}

void ThresholdAlarms::CheckObjectTempAlarm(int object) {
    if (ObjectRecord* o = recordAt(m_objects, object)) {
        Check c = Check::make(*o, kObjectTemp);
        c.object = true;
        c.index = object;
        check(c);
    }
}

void ThresholdAlarms::CheckObjectHumAlarm(int object) {
    if (ObjectRecord* o = recordAt(m_objects, object)) {
        Check c = Check::make(*o, kObjectHum);
        c.object = true;
        c.index = object;
        c.humidity = true;
        check(c);
    }
}

void ThresholdAlarms::notify(const Check& c, bool raised, bool above) {
    if (!m_listener)
        return;
    using K = AlarmChange::Kind;
    AlarmChange change;
    change.raised = raised;
    change.kind =
        c.humidity ? (above ? K::HumidityMax : K::HumidityMin) : (above ? K::TemperatureMax : K::TemperatureMin);
    change.object = c.object;
    change.index = c.index;
    change.value = c.value;
    change.limit = above ? c.max : c.min;
    m_listener->alarmChanged(change);
}

void ThresholdAlarms::check(const Check& c) {
    if (ReadingCode::isCode(c.value))
        return;
    EngineView& view = m_services.view;

    if (c.value > c.max || c.value < c.min) {
        const std::size_t side = c.value > c.max ? Above : Below;
        if (c.device) {
            const DeviceRecord& d = *c.device;
            const std::size_t e = c.element[side];
            if (m_lpt.LptAvailable() && d.LptControl && d.LptAction[e] != LptOutputs::NoAction)
                m_lpt.SetLptBit(c.port, d.LptChannel[e], d.LptAction[e]);
            if (d.RunPrograms)
                RunProgram(m_services.launcher, c.program[side]->text());
        }
        // A jump to the other side keeps the running alarm: its balloon, colour and sound stay as they are.
        if (c.alarmOn)
            return;
        ++m_ActiveAlarms;
        view.setCellBackground(c.row, c.column, EngineColour::AlarmRed);
        if (m_options.TrayIconEnabled && m_options.TrayIconBalloonTooltips) {
            const QLocale& locale = m_services.locale;
            const QString crlf = QStringLiteral("\r\n");
            const QString text =
                m_services.timeLine() + crlf + c.what() + QLatin1Char('\'') + crlf +
                (side == Above ? QStringLiteral("поднялась выше установленного предела:")
                               : QStringLiteral("опустилась ниже установленного предела:")) +
                crlf + crlf + (side == Above ? QStringLiteral("Макс.:         ") : QStringLiteral("Мин.:         ")) +
                QLatin1Char('\t') + Numbers::floatText(side == Above ? c.max : c.min, locale) + crlf +
                QStringLiteral("Текущая: ") + QLatin1Char('\t') + Numbers::floatText(c.value, locale);
            view.showBalloon(QStringLiteral("Внимание! "), text, BalloonIcon::Warning, BalloonTimeoutMs);
        }
        if (m_options.SndEnabled && c.soundAlarm) {
            const QString sound = c.sound[side]->text().trimmed();
            if (c.continuousSound) {
                m_services.sound.playLooping(sound);
                view.setMuteEnabled(true);
            } else {
                m_services.sound.playOnce(sound);
            }
        }
        c.alarmOn = true;
        qCDebug(lcEngine) << "alarm raised:" << c.what() << c.value;
        notify(c, true, side == Above);
        return;
    }

    if (c.device && m_lpt.LptAvailable() && c.device->LptControl) {
        for (const std::size_t e : c.element)
            m_lpt.SetLptBit(c.port, c.device->LptChannel[e], c.device->LptNormal[e]);
    }
    if (!c.alarmOn)
        return;
    --m_ActiveAlarms;
    view.setCellBackground(c.row, c.column, c.normalBackground);
    c.alarmOn = false;
    qCDebug(lcEngine) << "alarm cleared:" << c.what() << c.value;
    // The flag does not keep the side; the value that ends the alarm is nearer the limit it had crossed.
    notify(c, false, std::abs(c.value - c.max) <= std::abs(c.value - c.min));
    if (m_ActiveAlarms != 0)
        return;
    if (m_options.SndEnabled)
        m_services.sound.stop();
    view.setMuteEnabled(false);
}
