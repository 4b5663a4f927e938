#pragma once

#include "SettingsStore.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A throw-away program folder with an in-memory settings store.
class TempHome {
public:
    TempHome();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const;
    bool write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;
    bool exists(const QString& name) const;
    MemorySettingsStore store;

private:
    QTemporaryDir m_dir;
};
