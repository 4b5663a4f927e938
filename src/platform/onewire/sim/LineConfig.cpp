#include "LineConfig.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cmath>

namespace onewire {

namespace {

// A generated serial number depends only on the sensor's place in the file, so a line keeps its ROM codes
// from one run to the next.
RomCode generatedRom(std::uint8_t family, int index, int attempt) {
    const QByteArray seed = QStringLiteral("orvalis-line/%1/%2/%3").arg(index).arg(family).arg(attempt).toLatin1();
    const QByteArray hash = QCryptographicHash::hash(seed, QCryptographicHash::Sha1);
    std::array<std::uint8_t, 6> serial{};
    for (int i = 0; i < 6; ++i)
        serial[i] = static_cast<std::uint8_t>(hash[i]);
    return RomCode::withCrc(family, serial);
}

QString hexByte(std::uint8_t b) {
    return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
}

bool checkKeys(const QJsonObject& object, const QStringList& allowed, const QString& where, QString* error) {
    for (const QString& key : object.keys()) {
        if (!allowed.contains(key)) {
            *error = QStringLiteral("%1: unknown key \"%2\" (allowed: %3)")
                         .arg(where, key, allowed.join(QStringLiteral(", ")));
            return false;
        }
    }
    return true;
}

bool parseTemperature(const QJsonValue& value, const QString& where, TemperatureProfile* profile, QString* error) {
    if (value.isUndefined())
        return true;
    if (value.isDouble()) {
        *profile = TemperatureProfile::constant(value.toDouble());
        return true;
    }
    if (!value.isObject()) {
        *error = where + QStringLiteral(": \"temperature\" must be a number or {\"mean\", \"amplitude\", \"period\"}");
        return false;
    }
    const QJsonObject o = value.toObject();
    if (!checkKeys(o, {QStringLiteral("mean"), QStringLiteral("amplitude"), QStringLiteral("period")},
                   where + QStringLiteral(": temperature"), error))
        return false;
    for (const char* key : {"mean", "amplitude", "period"}) {
        if (o.contains(QLatin1String(key)) && !o.value(QLatin1String(key)).isDouble()) {
            *error = where + QStringLiteral(": temperature \"%1\" must be a number").arg(QLatin1String(key));
            return false;
        }
    }
    profile->mean = o.value(QLatin1String("mean")).toDouble(20.0);
    profile->amplitude = o.value(QLatin1String("amplitude")).toDouble(0.0);
    profile->periodSeconds = o.value(QLatin1String("period")).toDouble(0.0);
    if (profile->amplitude != 0.0 && profile->periodSeconds <= 0.0) {
        *error = where + QStringLiteral(": temperature \"period\" must be a positive number of seconds");
        return false;
    }
    return true;
}

bool parseByte(const QJsonObject& o, const char* key, const QString& where, std::uint8_t* out, QString* error) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return true;
    const double d = v.toDouble(1000.0);
    if (!v.isDouble() || d != std::floor(d) || d < -128 || d > 255) {
        *error = where + QStringLiteral(": \"%1\" must be a whole number from -128 to 255").arg(QLatin1String(key));
        return false;
    }
    *out = static_cast<std::uint8_t>(static_cast<int>(d) & 0xFF);
    return true;
}

std::optional<Ds18x20::Settings> parseSensor(const QJsonValue& value, int index, QString* error) {
    const QString where = QStringLiteral("sensor %1").arg(index + 1);
    if (!value.isObject()) {
        *error = where + QStringLiteral(": must be an object");
        return std::nullopt;
    }
    const QJsonObject o = value.toObject();
    if (!checkKeys(o,
                   {QStringLiteral("family"), QStringLiteral("rom"), QStringLiteral("temperature"),
                    QStringLiteral("resolution"), QStringLiteral("parasite"), QStringLiteral("fault"),
                    QStringLiteral("fault_rate"), QStringLiteral("th"), QStringLiteral("tl")},
                   where, error))
        return std::nullopt;

    Ds18x20::Settings s;
    const QString family = o.value(QLatin1String("family")).toString().toUpper();
    std::uint8_t familyCode = 0;
    if (family == QLatin1String("DS18B20"))
        familyCode = Family::DS18B20;
    else if (family == QLatin1String("DS18S20"))
        familyCode = Family::DS18S20;
    if (familyCode == 0) {
        *error = where + QStringLiteral(": \"family\" is required, \"DS18B20\" or \"DS18S20\"");
        return std::nullopt;
    }

    if (o.contains(QLatin1String("rom"))) {
        const QString text = o.value(QLatin1String("rom")).toString();
        const std::optional<RomCode> rom = RomCode::fromHex(text);
        if (!rom) {
            *error = where + QStringLiteral(": \"rom\" must be 16 hex digits, family code first");
            return std::nullopt;
        }
        if (rom->family() != familyCode) {
            *error = where + QStringLiteral(": ROM %1 starts with family %2, but a %3 has family %4")
                                 .arg(rom->toHex(), text.left(2).toUpper(), family, hexByte(familyCode));
            return std::nullopt;
        }
        if (!rom->crcValid()) {
            *error = where + QStringLiteral(": ROM %1 has a wrong CRC byte %2; the CRC of its first seven bytes is %3")
                                 .arg(rom->toHex(), hexByte(rom->crcByte()), hexByte(rom->computedCrc()));
            return std::nullopt;
        }
        s.rom = *rom;
    } else {
        s.rom[0] = familyCode; // generated later, once every explicit ROM is known
    }

    if (!parseTemperature(o.value(QLatin1String("temperature")), where, &s.temperature, error))
        return std::nullopt;

    if (o.contains(QLatin1String("resolution"))) {
        const QJsonValue v = o.value(QLatin1String("resolution"));
        const double r = v.toDouble(0.0);
        const bool whole = v.isDouble() && r == std::floor(r);
        if (familyCode == Family::DS18S20 && !(whole && r == 9)) {
            *error = where + QStringLiteral(": a DS18S20 has a fixed resolution of 9 bits");
            return std::nullopt;
        }
        if (!whole || r < 9 || r > 12) {
            *error = where + QStringLiteral(": \"resolution\" must be 9, 10, 11 or 12");
            return std::nullopt;
        }
        s.resolution = static_cast<int>(r);
    }

    if (o.contains(QLatin1String("parasite"))) {
        if (!o.value(QLatin1String("parasite")).isBool()) {
            *error = where + QStringLiteral(": \"parasite\" must be true or false");
            return std::nullopt;
        }
        s.parasite = o.value(QLatin1String("parasite")).toBool();
    }

    if (o.contains(QLatin1String("fault"))) {
        const QString fault = o.value(QLatin1String("fault")).toString();
        if (fault == QLatin1String("absent"))
            s.fault = Ds18x20::Fault::Absent;
        else if (fault == QLatin1String("crc"))
            s.fault = Ds18x20::Fault::Crc;
        else if (fault == QLatin1String("busy"))
            s.fault = Ds18x20::Fault::Busy;
        else {
            *error = where + QStringLiteral(": \"fault\" must be \"absent\", \"crc\" or \"busy\"");
            return std::nullopt;
        }
    }
    if (o.contains(QLatin1String("fault_rate"))) {
        const QJsonValue v = o.value(QLatin1String("fault_rate"));
        if (!v.isDouble() || v.toDouble() < 0.0 || v.toDouble() > 1.0) {
            *error = where + QStringLiteral(": \"fault_rate\" must be a number from 0 to 1");
            return std::nullopt;
        }
        if (s.fault == Ds18x20::Fault::None) {
            *error = where + QStringLiteral(": \"fault_rate\" needs a \"fault\"");
            return std::nullopt;
        }
        s.faultRate = v.toDouble();
    }

    if (!parseByte(o, "th", where, &s.th, error) || !parseByte(o, "tl", where, &s.tl, error))
        return std::nullopt;
    return s;
}

} // namespace

std::optional<LineConfig> LineConfig::parse(const QByteArray& json, QString* error) {
    QString scratch;
    if (!error)
        error = &scratch;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("not valid JSON at offset %1: %2").arg(parseError.offset).arg(parseError.errorString());
        return std::nullopt;
    }
    if (!doc.isObject()) {
        *error = QStringLiteral("the configuration must be a JSON object with \"sensors\"");
        return std::nullopt;
    }
    const QJsonObject root = doc.object();
    if (!checkKeys(root, {QStringLiteral("sensors"), QStringLiteral("fault"), QStringLiteral("seed")},
                   QStringLiteral("line"), error))
        return std::nullopt;
    if (!root.value(QLatin1String("sensors")).isArray()) {
        *error = QStringLiteral("\"sensors\" must be an array of sensors");
        return std::nullopt;
    }

    LineConfig config;
    const QJsonArray sensors = root.value(QLatin1String("sensors")).toArray();
    for (int i = 0; i < sensors.size(); ++i) {
        std::optional<Ds18x20::Settings> s = parseSensor(sensors.at(i), i, error);
        if (!s)
            return std::nullopt;
        config.sensors.push_back(*s);
    }

    if (root.contains(QLatin1String("fault"))) {
        const QString fault = root.value(QLatin1String("fault")).toString();
        if (fault == QLatin1String("no_presence"))
            config.lineFault = SimulatedLine::LineFault::NoPresence;
        else if (fault == QLatin1String("short_circuit"))
            config.lineFault = SimulatedLine::LineFault::ShortCircuit;
        else {
            *error = QStringLiteral("line: \"fault\" must be \"no_presence\" or \"short_circuit\"");
            return std::nullopt;
        }
    }
    if (root.contains(QLatin1String("seed"))) {
        const QJsonValue v = root.value(QLatin1String("seed"));
        const double d = v.toDouble(-1.0);
        if (!v.isDouble() || d < 0 || d > 4294967295.0 || d != std::floor(d)) {
            *error = QStringLiteral("line: \"seed\" must be a whole number from 0 to 4294967295");
            return std::nullopt;
        }
        config.seed = static_cast<quint32>(d);
    }

    // A sensor without "rom" holds only its family code so far, which never passes the CRC check.
    QSet<QString> used;
    for (std::size_t i = 0; i < config.sensors.size(); ++i) {
        const RomCode& rom = config.sensors[i].rom;
        if (!rom.crcValid())
            continue;
        if (used.contains(rom.toHex())) {
            *error = QStringLiteral("sensor %1: ROM %2 is already used by another sensor").arg(i + 1).arg(rom.toHex());
            return std::nullopt;
        }
        used.insert(rom.toHex());
    }
    for (std::size_t i = 0; i < config.sensors.size(); ++i) {
        RomCode& rom = config.sensors[i].rom;
        if (rom.crcValid())
            continue;
        int attempt = 0;
        do
            rom = generatedRom(rom.family(), static_cast<int>(i), attempt++);
        while (used.contains(rom.toHex()));
        used.insert(rom.toHex());
    }
    return config;
}

std::optional<LineConfig> LineConfig::load(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    QString message;
    std::optional<LineConfig> config = parse(file.readAll(), &message);
    if (!config && error)
        *error = QStringLiteral("%1: %2").arg(path, message);
    return config;
}

LineConfig LineConfig::defaultLine() {
    const QByteArray json = R"({"sensors": [
        {"family": "DS18B20", "temperature": {"mean": 21.5, "amplitude": 0.5, "period": 900}},
        {"family": "DS18B20", "temperature": {"mean": 4.0, "amplitude": 3.0, "period": 1800}},
        {"family": "DS18B20", "resolution": 11, "parasite": true,
         "temperature": {"mean": 45.0, "amplitude": 2.0, "period": 600}},
        {"family": "DS18S20", "temperature": {"mean": 18.0, "amplitude": 1.0, "period": 1200}},
        {"family": "DS18S20", "temperature": {"mean": -18.0, "amplitude": 0.5, "period": 300}}
    ]})";
    QString error;
    std::optional<LineConfig> config = parse(json, &error);
    Q_ASSERT_X(config, "LineConfig::defaultLine", qPrintable(error));
    return config ? *config : LineConfig();
}

std::shared_ptr<SimulatedLine> LineConfig::build(std::shared_ptr<SimClock> clock) const {
    auto line = std::make_shared<SimulatedLine>(std::move(clock), seed);
    for (const Ds18x20::Settings& s : sensors)
        line->addDevice(std::make_unique<Ds18x20>(s));
    line->setLineFault(lineFault);
    return line;
}

} // namespace onewire
