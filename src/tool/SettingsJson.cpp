#include "SettingsJson.h"

#include <charconv>
#include <cmath>
#include <concepts>

namespace SettingsJson {

namespace {

template <std::integral T>
QByteArray number(T v) {
    return QByteArray::number(static_cast<long long>(v));
}

QByteArray number(float v) {
    if (!std::isfinite(v))
        return QByteArrayLiteral("null");
    char buffer[32];
    // Shortest text that reads back to the same float32.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, v);
    if (error != std::errc())
        return QByteArrayLiteral("null");
    return QByteArray(buffer, end - buffer);
}

QByteArray flag(bool v) {
    return v ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
}

QByteArray string(const QString& text) {
    QByteArray out = "\"";
    for (const char c : text.toUtf8()) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            out += QByteArrayLiteral("\\u00");
            out += QByteArray::number(u, 16).rightJustified(2, '0');
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

template <int N>
QByteArray text(const FixedText<N>& t) {
    return string(t.text());
}

template <typename Container>
QByteArray array(const Container& values) {
    QByteArray out = "[";
    bool first = true;
    for (const auto v : values) {
        if (!first)
            out += ", ";
        out += number(static_cast<long long>(v));
        first = false;
    }
    out += ']';
    return out;
}

// One record as a JSON object, fields in the order they are added.
class Fields {
public:
    void add(const char* key, const QByteArray& value) {
        m_out += m_out.isEmpty() ? QByteArrayLiteral("    {\n") : QByteArrayLiteral(",\n");
        m_out += QByteArrayLiteral("      \"") + key + QByteArrayLiteral("\": ") + value;
    }
    QByteArray finish() const { return m_out + QByteArrayLiteral("\n    }"); }

private:
    QByteArray m_out;
};

QByteArray device(const DeviceRecord& d) {
    Fields f;
    f.add("Rom", array(d.Rom));
    f.add("Name", text(d.Name));
    f.add("TempMin", number(d.TempMin));
    f.add("TempMax", number(d.TempMax));
    f.add("HumMin", number(d.HumMin));
    f.add("HumMax", number(d.HumMax));
    f.add("RunPrograms", flag(d.RunPrograms));
    f.add("ProgTempMin", number(d.ProgTempMin));
    f.add("ProgTempMax", number(d.ProgTempMax));
    f.add("ProgPathTempMin", text(d.ProgPathTempMin));
    f.add("ProgPathTempMax", text(d.ProgPathTempMax));
    f.add("SparePath1", text(d.SparePath1));
    f.add("ProgHumMin", number(d.ProgHumMin));
    f.add("ProgHumMax", number(d.ProgHumMax));
    f.add("ProgPathHumMin", text(d.ProgPathHumMin));
    f.add("ProgPathHumMax", text(d.ProgPathHumMax));
    f.add("SparePath2", text(d.SparePath2));
    f.add("WavPathTempMin", text(d.WavPathTempMin));
    f.add("WavPathTempMax", text(d.WavPathTempMax));
    f.add("WavPathHumMin", text(d.WavPathHumMin));
    f.add("WavPathHumMax", text(d.WavPathHumMax));
    f.add("SoundAlarm", flag(d.SoundAlarm));
    f.add("TempAlarmOn", flag(d.TempAlarmOn));
    f.add("HumAlarmOn", flag(d.HumAlarmOn));
    f.add("SpareFlag", number(d.SpareFlag));
    f.add("ContinuousSound", flag(d.ContinuousSound));
    f.add("Enabled", flag(d.Enabled));
    f.add("ShowOnGraph", flag(d.ShowOnGraph));
    f.add("Spare16", number(d.Spare16));
    f.add("GraphColor", number(d.GraphColor));
    f.add("Correction", number(d.Correction));
    f.add("IsWet", flag(d.IsWet));
    f.add("PairDevice", number(d.PairDevice));
    f.add("Temperature", number(d.Temperature));
    f.add("Humidity", number(d.Humidity));
    f.add("ObjectIndex", number(d.ObjectIndex));
    f.add("GridRow", number(d.GridRow));
    f.add("LogTemperature", flag(d.LogTemperature));
    f.add("LogHumidity", flag(d.LogHumidity));
    f.add("SaveLastValue", flag(d.SaveLastValue));
    f.add("LastValueUnixTime", flag(d.LastValueUnixTime));
    f.add("LptControl", flag(d.LptControl));
    f.add("LptPortTemp", number(d.LptPortTemp));
    f.add("LptPortHum", number(d.LptPortHum));
    f.add("LptChannel", array(d.LptChannel));
    f.add("LptAction", array(d.LptAction));
    f.add("LptNormal", array(d.LptNormal));
    return f.finish();
}

QByteArray object(const ObjectRecord& o) {
    Fields f;
    f.add("Number", number(o.Number));
    f.add("Name", text(o.Name));
    f.add("TempMin", number(o.TempMin));
    f.add("TempMax", number(o.TempMax));
    f.add("WavPathTempMin", text(o.WavPathTempMin));
    f.add("WavPathTempMax", text(o.WavPathTempMax));
    f.add("HumMin", number(o.HumMin));
    f.add("HumMax", number(o.HumMax));
    f.add("WavPathHumMin", text(o.WavPathHumMin));
    f.add("WavPathHumMax", text(o.WavPathHumMax));
    f.add("SoundAlarm", flag(o.SoundAlarm));
    f.add("TempAlarmOn", flag(o.TempAlarmOn));
    f.add("HumAlarmOn", flag(o.HumAlarmOn));
    f.add("ContinuousSound", flag(o.ContinuousSound));
    f.add("Spare1", number(o.Spare1));
    f.add("Spare2", number(o.Spare2));
    f.add("Temperature", number(o.Temperature));
    f.add("Humidity", number(o.Humidity));
    f.add("GraphColor", number(o.GraphColor));
    f.add("TempSource", number(o.TempSource));
    f.add("HumSource", number(o.HumSource));
    f.add("Devices", array(o.Devices));
    f.add("DeviceCount", number(o.DeviceCount));
    f.add("GridRow", number(o.GridRow));
    f.add("Folded", flag(o.Folded));
    f.add("LogTemperature", flag(o.LogTemperature));
    f.add("LogHumidity", flag(o.LogHumidity));
    return f.finish();
}

template <typename Table, typename Render>
QByteArray list(const Table& table, Render render) {
    QByteArray out = "[";
    for (std::size_t i = 0; i < table.size(); ++i) {
        out += i == 0 ? QByteArrayLiteral("\n") : QByteArrayLiteral(",\n");
        out += render(table[i]);
    }
    out += table.empty() ? QByteArrayLiteral("]") : QByteArrayLiteral("\n  ]");
    return out;
}

} // namespace

QByteArray tablesToJson(const DeviceTable& devices, const ObjectTable& objects) {
    QByteArray out = "{\n  \"devices\": ";
    out += list(devices, device);
    out += ",\n  \"objects\": ";
    out += list(objects, object);
    out += "\n}\n";
    return out;
}

} // namespace SettingsJson
