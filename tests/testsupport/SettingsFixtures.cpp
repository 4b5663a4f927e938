#include "SettingsFixtures.h"

#include "Cp1251.h"

#include <QDir>

#include <cstring>

StoredBytes& StoredBytes::i16(int offset, qint16 v) {
    const auto u = static_cast<quint16>(v);
    m_bytes[offset] = static_cast<char>(u & 0xFF);
    m_bytes[offset + 1] = static_cast<char>(u >> 8);
    return *this;
}

StoredBytes& StoredBytes::i32(int offset, qint32 v) {
    const auto u = static_cast<quint32>(v);
    for (int i = 0; i < 4; ++i)
        m_bytes[offset + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
    return *this;
}

StoredBytes& StoredBytes::f32(int offset, float v) {
    qint32 bits;
    std::memcpy(&bits, &v, sizeof bits);
    return i32(offset, bits);
}

StoredBytes& StoredBytes::u8(int offset, quint8 v) {
    m_bytes[offset] = static_cast<char>(v);
    return *this;
}

StoredBytes& StoredBytes::text(int offset, int size, const QString& value) {
    const QByteArray encoded = Cp1251::encode(value);
    for (int i = 0; i < size; ++i)
        m_bytes[offset + i] = i < encoded.size() ? encoded[i] : ' ';
    return *this;
}

StoredBytes& StoredBytes::raw(int offset, const QByteArray& bytes) {
    for (qsizetype i = 0; i < bytes.size(); ++i)
        m_bytes[offset + i] = bytes[i];
    return *this;
}

namespace Fixture {

QString alarmSound(const QString& folder) {
    return QDir::toNativeSeparators(folder + QStringLiteral("/Sounds/Alarm0.Wav"));
}

StoredBytes templateDevice(const QString& folder) {
    const QString wav = alarmSound(folder);
    StoredBytes b(Dev::Size);
    b.f32(Dev::TempMin, -55.0f).f32(Dev::TempMax, 125.0f).f32(Dev::HumMin, 0.0f).f32(Dev::HumMax, 100.0f);
    b.f32(Dev::ProgTempMin, -55.0f).f32(Dev::ProgTempMax, 125.0f);
    b.f32(Dev::ProgHumMin, 0.0f).f32(Dev::ProgHumMax, 100.0f);
    for (int at :
         {int(Dev::WavPathTempMin), int(Dev::WavPathTempMax), int(Dev::WavPathHumMin), int(Dev::WavPathHumMax)})
        b.text(at, 255, wav);
    b.i16(Dev::SoundAlarm, -1).i16(Dev::Enabled, -1);
    b.f32(Dev::Temperature, -500.0f).f32(Dev::Humidity, -500.0f);
    b.i16(Dev::ObjectIndex, 1).i16(Dev::LogTemperature, -1);
    b.i32(Dev::LptPortTemp, 888).i32(Dev::LptPortHum, 888);
    for (int i = 0; i < 4; ++i)
        b.u8(Dev::LptAction + i, 2);
    return b;
}

StoredBytes templateObject(const QString& folder) {
    const QString wav = alarmSound(folder);
    StoredBytes b(Obj::FixedSize);
    b.i16(Obj::Number, 1).text(Obj::Name, 30, QStringLiteral("Default"));
    b.f32(Obj::TempMin, -55.0f).f32(Obj::TempMax, 125.0f).f32(Obj::HumMin, 0.0f).f32(Obj::HumMax, 100.0f);
    for (int at :
         {int(Obj::WavPathTempMin), int(Obj::WavPathTempMax), int(Obj::WavPathHumMin), int(Obj::WavPathHumMax)})
        b.text(at, 255, wav);
    b.i16(Obj::SoundAlarm, -1);
    b.f32(Obj::Temperature, -500.0f).f32(Obj::Humidity, -500.0f);
    b.i16(Obj::TempSource, -1).i16(Obj::HumSource, -1);
    return b;
}

QByteArray deviceList(const QList<qint16>& devices) {
    if (devices.isEmpty())
        return StoredBytes(2).bytes();
    StoredBytes b(10 + 2 * static_cast<int>(devices.size()));
    b.i16(0, 1).i32(2, static_cast<qint32>(devices.size())).i32(6, 0);
    for (int i = 0; i < devices.size(); ++i)
        b.i16(10 + 2 * i, devices[i]);
    return b.bytes();
}

QByteArray objectRecord(const StoredBytes& fixed, const QList<qint16>& devices, const ObjectTail& tail) {
    StoredBytes end(10);
    end.i16(0, tail.deviceCount).i16(2, tail.gridRow).i16(4, tail.folded);
    end.i16(6, tail.logTemperature).i16(8, tail.logHumidity);
    return fixed.bytes() + deviceList(devices) + end.bytes();
}

QByteArray settingsFile(const QList<QByteArray>& devices, const QList<QByteArray>& objects, const FileLayout& layout,
                        FileMap* map) {
    auto header = [](const char* name, int lastIndex, int recordSize) {
        StoredBytes h(14);
        h.text(0, 10, QString::fromLatin1(name)).i16(10, qint16(lastIndex)).i16(12, qint16(recordSize));
        return h.bytes();
    };
    FileMap m;
    QByteArray file = QByteArray("Orvalis device setting file. Version").leftJustified(42, ' ');
    file += layout.version.toLatin1().leftJustified(30, ' ');
    file += "\r\n|";
    m.deviceHeaderAt = int(file.size());
    file += header("DS1820", layout.deviceLastIndex.value_or(int(devices.size()) - 1), layout.deviceRecordSize);
    m.devicesAt = int(file.size());
    for (const QByteArray& d : devices)
        file += d;
    file += "\r\n|";
    m.objectHeaderAt = int(file.size());
    file += header("Objects", layout.objectLastIndex.value_or(int(objects.size()) - 1), layout.objectRecordSize);
    for (const QByteArray& o : objects) {
        m.objectAt.append(int(file.size()));
        file += o;
    }
    m.endAt = int(file.size());
    file += "\r\nEnd\r\n";
    if (map)
        *map = m;
    return file;
}

} // namespace Fixture
