#pragma once

#include <QByteArray>
#include <QString>

// A small tmpfs of its own (64 KB), when this process may mount one (root); unmounted again when it goes.
class SmallDisk {
public:
    explicit SmallDisk(const QString& path);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return m_mounted; }

    // Writes file until its disk has no byte left; false when the disk never reported being full.
    static bool fill(const QString& file);

private:
    QByteArray m_path;
    bool m_mounted = false;
};
