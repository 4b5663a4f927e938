#include "OwTree.h"

#include "ReadingCode.h"

#include <cerrno>

namespace {

const QStringList kProperties{QStringLiteral("address"), QStringLiteral("crc8"),        QStringLiteral("family"),
                              QStringLiteral("id"),      QStringLiteral("temperature"), QStringLiteral("type")};

QString hexByte(int value) {
    return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

QString typeName(int family) {
    switch (family) {
    case 0x10:
        return QStringLiteral("DS18S20");
    case 0x22:
        return QStringLiteral("DS1822");
    case 0x28:
        return QStringLiteral("DS18B20");
    case 0x3B:
        return QStringLiteral("DS1825");
    case 0x42:
        return QStringLiteral("DS28EA00");
    default:
        return QStringLiteral("unknown");
    }
}

// Path elements without empty ones; a leading "uncached" or "text" is OWFS's way of asking for a fresh or plain
// value, and every value here is the cycle's last one anyway.
QStringList elements(const QString& path) {
    QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    while (!parts.isEmpty() && (parts.first().compare(QLatin1String("uncached"), Qt::CaseInsensitive) == 0 ||
                                parts.first().compare(QLatin1String("text"), Qt::CaseInsensitive) == 0))
        parts.removeFirst();
    return parts;
}

} // namespace

QString OwTree::deviceName(const DeviceRecord& d) {
    QString name = hexByte(d.Rom[0]) + QLatin1Char('.');
    for (int i = 1; i <= 6; ++i)
        name += hexByte(d.Rom[std::size_t(i)]);
    return name;
}

std::optional<OwTree::Resolved> OwTree::resolve(const QString& path) const {
    const QStringList parts = elements(path);
    if (parts.isEmpty())
        return Resolved{};
    if (parts.size() > 2)
        return std::nullopt;
    // Accepted forms: 28.011000000000, with the CRC after it, or without the point.
    QString wanted = parts.first().toUpper();
    if (wanted.size() >= 14 && wanted[2] == QLatin1Char('.'))
        wanted.remove(2, 1);
    if (wanted.size() == 16)
        wanted.chop(2);
    for (int i = 1; i <= Tables::lastIndex(m_devices); ++i) {
        if (QString(deviceName(m_devices[std::size_t(i)])).remove(QLatin1Char('.')) != wanted)
            continue;
        if (parts.size() == 1)
            return Resolved{i, {}};
        const QString property = parts.at(1).toLower();
        if (!kProperties.contains(property))
            return std::nullopt;
        return Resolved{i, property};
    }
    return std::nullopt;
}

bool OwTree::exists(const QString& path) const {
    return resolve(path).has_value();
}

std::optional<QStringList> OwTree::list(const QString& path) const {
    const std::optional<Resolved> r = resolve(path);
    if (!r || !r->property.isEmpty())
        return std::nullopt;
    QStringList entries;
    if (r->device == 0) {
        for (int i = 1; i <= Tables::lastIndex(m_devices); ++i) {
            const QString name = QLatin1Char('/') + deviceName(m_devices[std::size_t(i)]);
            if (!entries.contains(name))
                entries << name;
        }
        return entries;
    }
    const QString base = QLatin1Char('/') + deviceName(m_devices[std::size_t(r->device)]) + QLatin1Char('/');
    for (const QString& p : kProperties)
        entries << base + p;
    return entries;
}

std::variant<QByteArray, int> OwTree::read(const QString& path) const {
    const std::optional<Resolved> r = resolve(path);
    if (!r)
        return -ENOENT;
    if (r->property.isEmpty())
        return -EISDIR;
    const DeviceRecord& d = m_devices[std::size_t(r->device)];
    QString text;
    if (r->property == QLatin1String("temperature")) {
        if (ReadingCode::isCode(d.Temperature))
            return -EIO;
        // OWFS right-aligns values in twelve places.
        text = QString::asprintf("%12G", double(d.Temperature));
    } else if (r->property == QLatin1String("type")) {
        text = typeName(d.family());
    } else if (r->property == QLatin1String("family")) {
        text = hexByte(d.Rom[0]);
    } else if (r->property == QLatin1String("address")) {
        for (int i = 0; i <= 7; ++i)
            text += hexByte(d.Rom[std::size_t(i)]);
    } else if (r->property == QLatin1String("id")) {
        for (int i = 1; i <= 6; ++i)
            text += hexByte(d.Rom[std::size_t(i)]);
    } else {
        text = hexByte(d.Rom[7]);
    }
    return text.toLatin1();
}
