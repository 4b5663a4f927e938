#include "HumidityTable.h"

#include "ByteReader.h"
#include "MessageSink.h"
#include "ReadingCode.h"

#include <QFile>

#include <cmath>

HumidityTable::HumidityTable()
    : m_entries(1) {}

void HumidityTable::setRecords(const QByteArray& content) {
    m_entries.assign(1, Entry{});
    // The record count rounds half to even: a half record still counts once the length reaches an odd half.
    const auto n = static_cast<qsizetype>(std::nearbyint(static_cast<double>(content.size()) / 8.0));
    ByteReader in(content); // zero-fills the end of a last partial record
    m_entries.reserve(static_cast<std::size_t>(n) + 1);
    for (qsizetype i = 0; i < n; ++i) {
        Entry e;
        e.temperature = in.float32();
        e.pressure = in.float32();
        m_entries.push_back(e);
    }
}

void LoadHumidityTable(HumidityTable& table, const QString& path, MessageSink& messages) {
    table.setRecords({});
    // Read only: an empty file left behind here would stop the bundled table from being installed again.
    QFile file(path);
    QByteArray content;
    if (file.open(QIODevice::ReadOnly))
        content = file.readAll();
    table.setRecords(content);
    if (table.isEmpty())
        messages.showMessage(QStringLiteral("Файл humid_e.dat поврежден. Измерение влажности психрометрическим "
                                            "методом невозможно."),
                             MessageIcon::Warning);
}

namespace {

// Index of a temperature in the table, rounded half to even as the table's step demands; -1 when it is not there.
long long tableIndex(const HumidityTable& table, float t) {
    const auto& e = table.entries();
    if (e.size() < 2)
        return -1;
    const double x = double(t) * 10.0 + 1.0 - double(e[1].temperature) * 10.0;
    if (!std::isfinite(x))
        return -1;
    const double i = std::nearbyint(x);
    if (i < 0 || i >= static_cast<double>(e.size()))
        return -1;
    return static_cast<long long>(i);
}

} // namespace

double PsychrometricHumidity(const HumidityTable& table, float wet, float dry) {
    if (ReadingCode::isNoValue(wet) || ReadingCode::isNoValue(dry))
        return ReadingCode::NoValue;
    const long long iw = tableIndex(table, wet);
    const long long id = tableIndex(table, dry);
    if (iw < 0 || id < 0)
        return ReadingCode::NoValue;
    const double ew = table.entries()[static_cast<std::size_t>(iw)].pressure;
    const double ed = table.entries()[static_cast<std::size_t>(id)].pressure;
    if (ed == 0)
        return ReadingCode::NoValue;
    const double tw = wet;
    const double td = dry;
    double rh = (ew - 0.6006 * (1 - 0.00115 * tw) * (td - tw)) / ed * 100;
    rh = std::round(rh * 10) / 10; // half away from zero
    if (!std::isfinite(rh))
        return ReadingCode::NoValue;
    if (rh < 0 || rh > 100)
        return ReadingCode::ReadError;
    return rh;
}
