#include "ReadingDelivery.h"

#include "EngineContext.h"
#include "EngineServices.h"
#include "EngineState.h"
#include "EngineView.h"
#include "Options.h"
#include "ReadingCode.h"

QString readingCodeText(float code) {
    if (code == ReadingCode::Busy)
        return QStringLiteral("Busy");
    if (code == ReadingCode::ReadError)
        return QStringLiteral("Sensor Read Error");
    if (code == ReadingCode::NoDevice)
        return QStringLiteral("Error Init");
    return {};
}

namespace {

// The tray shows this device's value.
bool trayShowsDevice(const Options& o, int index) {
    return o.TrayIconEnabled && o.TrayIconObjectNum != 0 && o.TrayIconObjectType == 1 && o.TrayIconObjectNum == index;
}

// The power-on value of the scratchpad; believed only when the stored value was already near it.
bool suspicious85(float value, float stored) {
    return value == 85.0f && !(stored > 65.0f && stored < 105.0f);
}

} // namespace

DeliveryOutcome DeliverReading(EngineContext& c, float value) {
    const int index = c.state.CurrentDevice;
    if (index < 1 || index > Tables::lastIndex(c.devices))
        return DeliveryOutcome::Done;
    DeviceRecord& d = c.devices[static_cast<std::size_t>(index)];
    if (!d.Enabled)
        return DeliveryOutcome::Done;
    if (value == d.Temperature)
        return DeliveryOutcome::Done;
    c.state.PassChanged = true;

    if (!ReadingCode::isCode(value)) {
        if (c.services.readErrorAlarmOn() && c.services.activeAlarms() == 0)
            c.services.clearReadErrorAlarm();
        if (suspicious85(value, d.Temperature)) {
            if (c.options.FastMode)
                return DeliveryOutcome::Done;
            if (!c.state.Retry85) {
                c.state.Retry85 = true;
                --c.state.CurrentDevice;
                return DeliveryOutcome::ReadAgain;
            }
        }
        c.state.Retry85 = false;
        d.Temperature = value;
        c.view.setCellText(d.GridRow, TableColumn::Value, c.options.numberFormat.format(value));
        if (d.SaveLastValue)
            c.services.WriteLastValue(index, c.options.numberFormat.round(value));
        if (trayShowsDevice(c.options, index))
            c.view.modifyTray();
        c.services.CheckDeviceTempAlarm(index);
        return DeliveryOutcome::Done;
    }

    d.Temperature = value;
    const QString text = readingCodeText(value);
    if (!text.isEmpty())
        c.view.setCellText(d.GridRow, TableColumn::Value, text);
    if (trayShowsDevice(c.options, index))
        c.view.modifyTray();
    if (!c.services.readErrorAlarmOn())
        c.services.raiseReadErrorAlarm(index);
    return DeliveryOutcome::Done;
}
