#include "QSettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

bool isSecretKey(const QString& key)
{
    return key.endsWith(QLatin1String("Password"), Qt::CaseInsensitive);
}

} // namespace

QSettingsStore::QSettingsStore(const QString& fileName)
    : m_settings(fileName, QSettings::IniFormat)
{
    const QStringList keys = m_settings.allKeys();
    for (const QString& key : keys) {
        if (isSecretKey(key) && !m_settings.value(key).toString().isEmpty())
            m_holdsSecret = true;
    }
    restrictIfSecret();
}

QSettingsStore::~QSettingsStore()
{
    sync();
}

void QSettingsStore::restrictIfSecret()
{
    if (!m_holdsSecret)
        return;
    const QString name = m_settings.fileName();
    QFile file(name);
    if (!file.exists()) {
        // Made owner-only before the password goes in; the rewrite keeps the permissions of the file it replaces.
        QDir().mkpath(QFileInfo(name).absolutePath());
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.close();
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void QSettingsStore::sync()
{
    restrictIfSecret();
    m_settings.sync();
    restrictIfSecret();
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
    if (isSecretKey(key) && !value.isEmpty() && !m_holdsSecret) {
        m_holdsSecret = true;
        restrictIfSecret();
    }
    m_settings.setValue(section + QLatin1Char('/') + key, value);
}

void QSettingsStore::remove(const QString& section, const QString& key)
{
    m_settings.remove(section + QLatin1Char('/') + key);
}
