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

void RegistryStartupEntry::write() {
    QSettings run(kRunKey, QSettings::NativeFormat);
    const QString path = QDir::toNativeSeparators(m_executable);
    // The value is never left empty: an empty text would read back as "no entry".
    run.setValue(kValueName, path.isEmpty() ? QStringLiteral(" ") : path);
}

void RegistryStartupEntry::remove() {
    QSettings run(kRunKey, QSettings::NativeFormat);
    run.remove(kValueName);
}
