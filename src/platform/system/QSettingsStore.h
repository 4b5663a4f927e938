#pragma once

#include "SettingsStore.h"

#include <QSettings>

// The settings store of the program: an INI file (by default $XDG_CONFIG_HOME/Orvalis/Orvalis.conf) with one
// group per section. A file that holds a password (the MQTT broker's) is kept readable by its owner only. Lives
// on the UI thread.
class QSettingsStore : public SettingsStore {
public:
    explicit QSettingsStore(const QString& fileName = defaultFileName());
    ~QSettingsStore() override;
    static QString defaultFileName();
    QString fileName() const { return m_settings.fileName(); }

    std::optional<QString> value(const QString& section, const QString& key) const override;
    void setValue(const QString& section, const QString& key, const QString& value) override;
    void remove(const QString& section, const QString& key) override;
    void sync() override;

private:
    // A file that holds a password is readable by its owner only, before and after every write.
    void restrictIfSecret();

    mutable QSettings m_settings;
    bool m_holdsSecret = false;
};
