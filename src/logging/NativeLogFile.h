#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>

// A log file opened through the system's own calls, so every failure comes with the system's error code (the
// reports print it). Open for reading and writing, created when missing; while open, other programs may read
// it but not write it (Windows: share mode; POSIX: an exclusive flock, which cooperating programs respect).
// Closed when the object goes away: no handle outlives one write.
class NativeLogFile {
public:
    NativeLogFile() = default;
    ~NativeLogFile();
    NativeLogFile(const NativeLogFile&) = delete;
    NativeLogFile& operator=(const NativeLogFile&) = delete;

    // 0 on success, else the system error code.
    std::uint32_t open(const QString& path);
    void close();

    // The open failed because a folder on the path does not exist.
    static bool isPathNotFound(std::uint32_t code);
    // Creates one folder level, with the permissions (Windows: attributes) of templateFolder. 0 or the error.
    static std::uint32_t makeFolder(const QString& folder, const QString& templateFolder);

    // -1 on failure.
    qint64 size();
    // Up to maxBytes from the start; fewer when the system delivers fewer (see lastError()).
    QByteArray readFromStart(qint64 maxBytes);
    // Bytes written at offset; fewer than asked on failure.
    qint64 writeAt(qint64 offset, QByteArrayView bytes);
    bool truncate(qint64 size);
    // The error code of the last failed call, 0 when none failed.
    std::uint32_t lastError() const { return m_lastError; }

private:
#ifdef Q_OS_WIN
    void* m_handle = nullptr;
#else
    int m_fd = -1;
#endif
    std::uint32_t m_lastError = 0;
};
