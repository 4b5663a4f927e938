#include "RegistryStartupEntry.h"

#include <QDir>
#include <QSettings>

namespace {

const QString kRunKey = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
const QString kValueName = QStringLiteral("Orvalis");

} // namespace

RegistryStartupEntry::RegistryStartupEntry(QString executable)
    : m_executable(std::move(executable)) {}

bool RegistryStartupEntry::exists() const {
    const QSettings run(kRunKey, QSettings::NativeFormat);
    return !run.value(kValueName).toString().isEmpty();
}

QString RegistryStartupEntry::runValue(const QString& executable) {
    const QString path = QDir::toNativeSeparators(executable);
    // The value is never left empty: an empty text would read back as "no entry".
    if (path.isEmpty())
        return QStringLiteral(" ");
    // Quoted, so a folder with spaces ("C:\Program Files\...") cannot make Windows start "C:\Program.exe".
    return QLatin1Char('"') + path + QLatin1Char('"');
}

void RegistryStartupEntry::write() {
    QSettings run(kRunKey, QSettings::NativeFormat);
    run.setValue(kValueName, runValue(m_executable));
}

void RegistryStartupEntry::remove() {
    QSettings run(kRunKey, QSettings::NativeFormat);
    run.remove(kValueName);
}
