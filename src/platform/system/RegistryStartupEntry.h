#pragma once

#include "StartupEntry.h"

// The string value "Orvalis" under HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Run. The hive is
// machine-wide: without the rights to write it the entry stays as it was.
class RegistryStartupEntry : public StartupEntry {
public:
    explicit RegistryStartupEntry(QString executable);

    bool exists() const override;
    void write() override;
    void remove() override;

private:
    QString m_executable;
};
