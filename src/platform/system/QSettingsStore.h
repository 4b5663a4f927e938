#pragma once

#include "SettingsStore.h"

#include <QSettings>

// The settings store of the program: an INI file (by default $XDG_CONFIG_HOME/Orvalis/Orvalis.conf) with one
// group per section. Lives on the UI thread.
class QSettingsStore : public SettingsStore {
public:
    explicit QSettingsStore(const QString& fileName = defaultFileName());
    static QString defaultFileName();
    QString fileName() const { return m_settings.fileName(); }

    std::optional<QString> value(const QString& section, const QString& key) const override;
    void setValue(const QString& section, const QString& key, const QString& value) override;
    void remove(const QString& section, const QString& key) override;
    void sync() override { m_settings.sync(); }

private:
    mutable QSettings m_settings;
};
