#pragma once

#include <QtGlobal>

#include <sys/resource.h>

// Makes every write of this process to a regular file fail beyond the given size while it lives (RLIMIT_FSIZE,
// with SIGXFSZ ignored so the write returns an error instead of ending the process). Works for root too, where a
// read-only folder would not stop a write.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool active() const { return m_active; }

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
    bool m_active = false;
};
