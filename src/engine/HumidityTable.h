#pragma once

#include <QString>

#include <vector>

class MessageSink;

// Saturation vapour pressures of water by temperature, loaded once from humid_e.dat. Entry 0 holds zeros; entries
// 1..n are the file's records in file order, at a fixed step of 0.1 °C.
class HumidityTable {
public:
    struct Entry {
        float temperature = 0;
        float pressure = 0; // hPa
    };

    HumidityTable();

    // Entry 0 included.
    const std::vector<Entry>& entries() const { return m_entries; }
    // Entries 1..n from the records of a file's content; a last partial record is padded with zeros.
    void setRecords(const QByteArray& content);
    // True when only entry 0 is there.
    bool isEmpty() const { return m_entries.size() <= 1; }

private:
    std::vector<Entry> m_entries;
};

// Reads the table from the file (normally humid_e.dat in the program folder); an empty, short or missing file
// leaves the table empty and tells the user that humidity cannot be measured.
void LoadHumidityTable(HumidityTable& table, const QString& path, MessageSink& messages);

// Relative humidity in % (one decimal) from the wet and the dry thermometer, or a reading code: -500 when either
// holds no value or the table cannot answer, -502 when the result falls outside 0..100 %.
double PsychrometricHumidity(const HumidityTable& table, float wet, float dry);
