#include "QSettingsStore.h"

#include <QStandardPaths>

QSettingsStore::QSettingsStore(const QString& fileName)
    : m_settings(fileName, QSettings::IniFormat)
{
}

QString QSettingsStore::defaultFileName()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Orvalis/Orvalis.conf");
}

std::optional<QString> QSettingsStore::value(const QString& section, const QString& key) const
{
    const QString path = section + QLatin1Char('/') + key;
    if (!m_settings.contains(path))
        return std::nullopt;
    return m_settings.value(path).toString();
}

void QSettingsStore::setValue(const QString& section, const QString& key, const QString& value)
{
    m_settings.setValue(section + QLatin1Char('/') + key, value);
}

void QSettingsStore::remove(const QString& section, const QString& key)
{
    m_settings.remove(section + QLatin1Char('/') + key);
}
