#include "DataLogCellCache.h"

#include "Options.h"

#include <bit>

void DataLogCellCache::prepare(const Options& options, const QLocale& locale) {
    const int decimals = options.numberFormat.decimals();
    const bool same = m_options == &options && m_locale == locale && m_decimals == decimals &&
                      m_decimalSign == options.LogDecimalSeparator && m_symbols == options.LogWriteSymbols &&
                      m_errorValues == options.LogWriteErrVal;
    if (same)
        return;
    m_cells.clear();
    m_options = &options;
    m_locale = locale;
    m_decimals = decimals;
    m_decimalSign = options.LogDecimalSeparator;
    m_symbols = options.LogWriteSymbols;
    m_errorValues = options.LogWriteErrVal;
}

const DataLogCell& DataLogCellCache::temperature(float value, bool enabled) {
    return lookUp(value, enabled, false);
}

const DataLogCell& DataLogCellCache::humidity(float value, bool enabled) {
    return lookUp(value, enabled, true);
}

const DataLogCell& DataLogCellCache::lookUp(float value, bool enabled, bool humidity) {
    // Keyed by the value's bits, so values that compare equal but differ (0.0 and -0.0) never share a text.
    const std::uint64_t key = std::uint64_t(std::bit_cast<std::uint32_t>(value)) | (std::uint64_t(enabled) << 32) |
                              (std::uint64_t(humidity) << 33);
    const auto found = m_cells.constFind(key);
    if (found != m_cells.cend())
        return *found;
    if (m_cells.size() >= MaxCells)
        m_cells.clear();
    const DataLogCell cell = humidity ? DataLogColumns::humidityCell(value, enabled, *m_options, m_locale)
                                      : DataLogColumns::temperatureCell(value, enabled, *m_options, m_locale);
    return *m_cells.insert(key, cell);
}
