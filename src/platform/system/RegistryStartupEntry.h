#pragma once

#include "StartupEntry.h"

// The string value "Orvalis" under HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Run. The hive is
// machine-wide: without the rights to write it the entry stays as it was. Built everywhere so its value text is
// tested; only Windows uses it.
class RegistryStartupEntry : public StartupEntry {
public:
    explicit RegistryStartupEntry(QString executable);

    bool exists() const override;
    void write() override;
    void remove() override;

    // The text of the value for executable: the path in quotes, or one space when there is no path.
    static QString runValue(const QString& executable);

private:
    QString m_executable;
};
