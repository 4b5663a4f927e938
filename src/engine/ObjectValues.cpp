#include "ObjectValues.h"

#include "EngineContext.h"
#include "EngineServices.h"
#include "EngineView.h"
#include "HumidityTable.h"
#include "NumberFormat.h"
#include "Options.h"
#include "ReadingCode.h"

namespace {

const QString SensorErrorPicture = QStringLiteral("SensorError");
const QString SensorErrorTooltip = QStringLiteral("Orvalis: Ошибка");

QString humidityText(double value) {
    return NumberFormat::withDecimals(1).format(value);
}

// A device's value by index, or no value when the index names no device.
float deviceTemperature(const DeviceTable& devices, int index) {
    if (index < 1 || index > Tables::lastIndex(devices))
        return ReadingCode::NoValue;
    return devices[static_cast<std::size_t>(index)].Temperature;
}

float deviceHumidity(const DeviceTable& devices, int index) {
    if (index < 1 || index > Tables::lastIndex(devices))
        return ReadingCode::NoValue;
    return devices[static_cast<std::size_t>(index)].Humidity;
}

// Suspends the table's repaint for one loop.
class RedrawOff {
public:
    explicit RedrawOff(EngineView& view)
        : m_view(view) {
        m_view.setTableRedraw(false);
    }
    ~RedrawOff() { m_view.setTableRedraw(true); }
    RedrawOff(const RedrawOff&) = delete;
    RedrawOff& operator=(const RedrawOff&) = delete;

private:
    EngineView& m_view;
};

// Mean of one quantity over an object's devices that qualify; sum and quotient in float32 as the values are kept.
struct Average {
    float sum = 0;
    int count = 0;
    bool empty() const { return count == 0; }
    float value() const { return sum / static_cast<float>(count); }
};

Average averageOver(const ObjectRecord& obj, const DeviceTable& devices, bool wet, float DeviceRecord::*field) {
    Average avg;
    for (int k = 1; k <= obj.DeviceCount && k < obj.Devices.size(); ++k) {
        const int di = obj.Devices[k];
        if (di < 1 || di > Tables::lastIndex(devices))
            continue;
        const DeviceRecord& d = devices[static_cast<std::size_t>(di)];
        if (d.IsWet == wet && d.Enabled && d.*field > ReadingCode::NoValue) {
            avg.sum += d.*field;
            ++avg.count;
        }
    }
    return avg;
}

} // namespace

void UpdateDeviceHumidity(EngineContext& c) {
    const Options& o = c.options;
    RedrawOff redrawOff(c.view);
    for (int i = 1; i <= Tables::lastIndex(c.devices); ++i) {
        DeviceRecord& d = c.devices[static_cast<std::size_t>(i)];
        const float old = d.Humidity;
        if (!d.IsWet) {
            c.view.setCellText(d.GridRow, TableColumn::Humidity, QString());
        } else if (d.PairDevice < 1) {
            c.view.setCellText(d.GridRow, TableColumn::Humidity, QStringLiteral("No Pair"));
        } else {
            // A partner index past the table has no value, like a partner holding a code.
            d.Humidity = static_cast<float>(
                PsychrometricHumidity(c.humidity, d.Temperature, deviceTemperature(c.devices, d.PairDevice)));
            c.view.setCellText(d.GridRow, TableColumn::Humidity,
                               d.Humidity > ReadingCode::NoValue ? humidityText(d.Humidity) : QStringLiteral("Error"));
        }
        const bool changed = d.Humidity != old;
        if (changed)
            c.services.CheckDeviceHumAlarm(i);
        if (o.TrayIconEnabled && o.TrayIconObjectType == 1 && o.TrayIconObjectNum == i && o.TrayIconCharacter == 1) {
            if (changed)
                c.view.modifyTray();
            else if (!d.IsWet)
                c.view.modifyTrayIcon(SensorErrorPicture, SensorErrorTooltip);
        }
    }
}

void UpdateObjectValues(EngineContext& c) {
    const Options& o = c.options;
    RedrawOff redrawOff(c.view);
    for (int i = 1; i <= Tables::lastIndex(c.objects); ++i) {
        ObjectRecord& obj = c.objects[static_cast<std::size_t>(i)];
        const float oldT = obj.Temperature;
        const float oldH = obj.Humidity;
        if (obj.DeviceCount <= 0) {
            c.view.setCellText(obj.GridRow, TableColumn::Value, QString());
            c.view.setCellText(obj.GridRow, TableColumn::Humidity, QString());
        } else {
            QString tempCell;
            if (obj.TempSource == -1) {
                obj.Temperature = ReadingCode::NoValue;
            } else if (obj.TempSource == 0) {
                const Average avg = averageOver(obj, c.devices, false, &DeviceRecord::Temperature);
                obj.Temperature = avg.empty() ? ReadingCode::NoValue : avg.value();
                if (!avg.empty())
                    tempCell = o.numberFormat.format(obj.Temperature);
            } else {
                obj.Temperature = deviceTemperature(c.devices, obj.TempSource);
                if (obj.Temperature > ReadingCode::NoValue)
                    tempCell = Numbers::floatText(obj.Temperature);
            }
            c.view.setCellText(obj.GridRow, TableColumn::Value, tempCell);

            QString humCell;
            if (obj.HumSource == -1) {
                obj.Humidity = ReadingCode::NoValue;
            } else if (obj.HumSource == 0) {
                const Average avg = averageOver(obj, c.devices, true, &DeviceRecord::Humidity);
                obj.Humidity = avg.empty() ? ReadingCode::NoValue : avg.value();
                if (!avg.empty())
                    humCell = humidityText(obj.Humidity);
            } else {
                obj.Humidity = deviceHumidity(c.devices, obj.HumSource);
                if (obj.Humidity > ReadingCode::NoValue)
                    humCell = humidityText(obj.Humidity);
            }
            c.view.setCellText(obj.GridRow, TableColumn::Humidity, humCell);
        }

        const bool tempChanged = obj.Temperature != oldT;
        const bool humChanged = obj.Humidity != oldH;
        if (tempChanged)
            c.services.CheckObjectTempAlarm(i);
        if (humChanged)
            c.services.CheckObjectHumAlarm(i);
        if (o.TrayIconEnabled && o.TrayIconObjectType == 0 && o.TrayIconObjectNum == i) {
            const bool humidityShown = o.TrayIconCharacter == 1;
            const bool changed = humidityShown ? humChanged : tempChanged;
            const int source = humidityShown ? obj.HumSource : obj.TempSource;
            if (changed)
                c.view.modifyTray();
            else if (source == -1)
                c.view.modifyTrayIcon(SensorErrorPicture, SensorErrorTooltip);
        }
    }
}
