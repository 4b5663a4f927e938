#pragma once

#include <QMap>
#include <QString>

#include <optional>

// The per-user settings store of the application: text values by section and key. The program uses a
// settings file (or the registry on Windows); tests use the in-memory store.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual std::optional<QString> value(const QString& section, const QString& key) const = 0;
    virtual void setValue(const QString& section, const QString& key, const QString& value) = 0;
    virtual void remove(const QString& section, const QString& key) = 0;
    virtual void sync() {}
};

class MemorySettingsStore : public SettingsStore {
public:
    std::optional<QString> value(const QString& section, const QString& key) const override {
        const auto it = m_values.constFind(section + QLatin1Char('/') + key);
        if (it == m_values.constEnd())
            return std::nullopt;
        return *it;
    }
    void setValue(const QString& section, const QString& key, const QString& v) override {
        m_values.insert(section + QLatin1Char('/') + key, v);
    }
    void remove(const QString& section, const QString& key) override {
        m_values.remove(section + QLatin1Char('/') + key);
    }
    const QMap<QString, QString>& all() const { return m_values; }

private:
    QMap<QString, QString> m_values;
};
