#include "DataLogColumns.h"

#include "DataLogCellCache.h"
#include "NumberFormat.h"
#include "Options.h"
#include "ReadingCode.h"

namespace {

const QString kErr = QStringLiteral("Err");
const QString kOff = QStringLiteral("Off");

// Eight characters: the prefix and "000", the number written over the zeros from the right.
QString numbered(const QString& prefix, int index) {
    const QString base = prefix + QStringLiteral("000");
    const QString digits = QString::number(index);
    if (digits.size() >= base.size())
        return digits.right(base.size());
    return base.left(base.size() - digits.size()) + digits;
}

// The decimal sign sits before the last `decimals` characters of a formatted value.
QString withDecimalSign(QString text, int decimals, const Options& options) {
    if (options.LogDecimalSeparator.isEmpty() || decimals <= 0 || text.size() <= decimals)
        return text;
    text[text.size() - decimals - 1] = options.LogDecimalSeparator.at(0);
    return text;
}

DataLogCell formatted(const QString& text, const QString& symbol, const Options& options) {
    if (options.LogWriteSymbols)
        return {text + symbol, DataLogPlacement::ValueWithSymbol};
    return {text, DataLogPlacement::Value};
}

} // namespace

namespace DataLogColumns {

QString objectIdentifier(int index) {
    return numbered(QStringLiteral(" OBJ_"), index);
}

QString deviceIdentifier(int family, int index) {
    const QString code = QStringLiteral("%1").arg(family & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    return numbered(QStringLiteral("DS") + code + QLatin1Char('_'), index);
}

DataLogCell temperatureCell(float value, bool enabled, const Options& options, const QLocale& locale) {
    if (!enabled)
        return options.LogWriteErrVal ? DataLogCell{QStringLiteral("-999"), DataLogPlacement::Code}
                                      : DataLogCell{kOff, DataLogPlacement::Mark};
    if (ReadingCode::isNoValue(value))
        return options.LogWriteErrVal ? DataLogCell{Numbers::floatText(value, locale), DataLogPlacement::Code}
                                      : DataLogCell{kErr, DataLogPlacement::Mark};
    const int decimals = options.numberFormat.decimals();
    const QString text = withDecimalSign(options.numberFormat.format(value, locale), decimals, options);
    return formatted(text, QStringLiteral("°"), options);
}

DataLogCell humidityCell(float value, bool enabled, const Options& options, const QLocale& locale) {
    if (!enabled)
        return {kOff, DataLogPlacement::Mark};
    if (ReadingCode::isNoValue(value))
        return {kErr, DataLogPlacement::Mark};
    const QString text = withDecimalSign(NumberFormat::withDecimals(1).format(value, locale), 1, options);
    return formatted(text, QStringLiteral("%"), options);
}

std::vector<DataLogColumn> build(const DeviceTable& devices, const ObjectTable& objects, const Options& options,
                                 const QLocale& locale, DataLogContent content, DataLogCellCache* cache) {
    const bool ids = content != DataLogContent::Values;
    const bool values = content != DataLogContent::Identifiers;
    if (cache && values)
        cache->prepare(options, locale);
    const auto temperature = [&](float value, bool enabled) {
        if (!values)
            return DataLogCell{};
        return cache ? cache->temperature(value, enabled) : temperatureCell(value, enabled, options, locale);
    };
    const auto humidity = [&](float value, bool enabled) {
        if (!values)
            return DataLogCell{};
        return cache ? cache->humidity(value, enabled) : humidityCell(value, enabled, options, locale);
    };
    std::vector<DataLogColumn> columns;
    columns.reserve(devices.size() + 2 * objects.size());
    for (int o = 1; o < static_cast<int>(objects.size()); ++o) {
        const ObjectRecord& object = objects[static_cast<std::size_t>(o)];
        const QString objectId = ids && (object.LogTemperature || object.LogHumidity) ? objectIdentifier(o) : QString();
        if (object.LogTemperature)
            columns.push_back({objectId, temperature(object.Temperature, true)});
        if (object.LogHumidity)
            columns.push_back({objectId, humidity(object.Humidity, true)});
        for (int k = 1; k <= object.DeviceCount && k < object.Devices.size(); ++k) {
            const int d = object.Devices.at(k);
            if (d < 1 || d >= static_cast<int>(devices.size()))
                continue;
            const DeviceRecord& device = devices[static_cast<std::size_t>(d)];
            if (!device.LogTemperature && !device.LogHumidity)
                continue;
            const QString deviceId = ids ? deviceIdentifier(device.family(), d) : QString();
            if (device.LogTemperature)
                columns.push_back({deviceId, temperature(device.Temperature, device.Enabled)});
            if (device.LogHumidity)
                columns.push_back({deviceId, humidity(device.Humidity, device.Enabled)});
        }
    }
    return columns;
}

} // namespace DataLogColumns
