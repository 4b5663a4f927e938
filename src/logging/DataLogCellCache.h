#pragma once

#include "DataLogColumns.h"

#include <QHash>
#include <QLocale>
#include <QString>

#include <cstdint>

struct Options;

// The logged texts of values met before, kept from line to line. Thermometers report in fixed steps, so a table
// of a thousand of them shows few distinct values, and each is formatted once instead of once per line.
class DataLogCellCache {
public:
    // Forgets every text when the options or the locale that shape them have changed since the last call.
    void prepare(const Options& options, const QLocale& locale);

    // What DataLogColumns::temperatureCell and humidityCell give for the options and locale of prepare(); the
    // reference holds until the next look-up.
    const DataLogCell& temperature(float value, bool enabled);
    const DataLogCell& humidity(float value, bool enabled);

private:
    const DataLogCell& lookUp(float value, bool enabled, bool humidity);

    // A bound on the texts kept, for a table whose values keep wandering.
    static constexpr qsizetype MaxCells = 4096;

    const Options* m_options = nullptr;
    QLocale m_locale = QLocale::c();
    int m_decimals = -1;
    QString m_decimalSign;
    bool m_symbols = false;
    bool m_errorValues = false;
    QHash<std::uint64_t, DataLogCell> m_cells;
};
