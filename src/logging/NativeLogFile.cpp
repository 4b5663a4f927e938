#include "NativeLogFile.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifndef Q_OS_WIN
std::uint32_t errnoCode() {
    return static_cast<std::uint32_t>(errno);
}
#endif

} // namespace

NativeLogFile::~NativeLogFile() {
    close();
}

#ifdef Q_OS_WIN

std::uint32_t NativeLogFile::open(const QString& path) {
    close();
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    HANDLE h = CreateFileW(native.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return m_lastError = GetLastError();
    m_handle = h;
    return m_lastError = 0;
}

void NativeLogFile::close() {
    if (m_handle != nullptr) {
        CloseHandle(static_cast<HANDLE>(m_handle));
        m_handle = nullptr;
    }
}

bool NativeLogFile::isPathNotFound(std::uint32_t code) {
    return code == ERROR_PATH_NOT_FOUND;
}

std::uint32_t NativeLogFile::makeFolder(const QString& folder, const QString& templateFolder) {
    const std::wstring native = QDir::toNativeSeparators(folder).toStdWString();
    const std::wstring model = QDir::toNativeSeparators(templateFolder).toStdWString();
    return CreateDirectoryExW(model.c_str(), native.c_str(), nullptr) ? 0 : GetLastError();
}

qint64 NativeLogFile::size() {
    LARGE_INTEGER s;
    if (!GetFileSizeEx(static_cast<HANDLE>(m_handle), &s)) {
        m_lastError = GetLastError();
        return -1;
    }
    return s.QuadPart;
}

QByteArray NativeLogFile::readFromStart(qint64 maxBytes) {
    QByteArray out;
    LARGE_INTEGER start{};
    if (maxBytes <= 0 || !SetFilePointerEx(static_cast<HANDLE>(m_handle), start, nullptr, FILE_BEGIN)) {
        if (maxBytes > 0)
            m_lastError = GetLastError();
        return out;
    }
    out.resize(maxBytes);
    qint64 done = 0;
    while (done < maxBytes) {
        DWORD got = 0;
        const DWORD ask = static_cast<DWORD>(qMin<qint64>(maxBytes - done, 1 << 30));
        if (!ReadFile(static_cast<HANDLE>(m_handle), out.data() + done, ask, &got, nullptr)) {
            m_lastError = GetLastError();
            break;
        }
        if (got == 0)
            break;
        done += got;
    }
    out.resize(done);
    return out;
}

qint64 NativeLogFile::writeAt(qint64 offset, QByteArrayView bytes) {
    LARGE_INTEGER at;
    at.QuadPart = offset;
    if (!SetFilePointerEx(static_cast<HANDLE>(m_handle), at, nullptr, FILE_BEGIN)) {
        m_lastError = GetLastError();
        return 0;
    }
    qint64 done = 0;
    while (done < bytes.size()) {
        DWORD put = 0;
        const DWORD ask = static_cast<DWORD>(qMin<qint64>(bytes.size() - done, 1 << 30));
        if (!WriteFile(static_cast<HANDLE>(m_handle), bytes.data() + done, ask, &put, nullptr)) {
            m_lastError = GetLastError();
            break;
        }
        if (put == 0)
            break;
        done += put;
    }
    return done;
}

bool NativeLogFile::truncate(qint64 size) {
    LARGE_INTEGER at;
    at.QuadPart = size;
    if (!SetFilePointerEx(static_cast<HANDLE>(m_handle), at, nullptr, FILE_BEGIN) ||
        !SetEndOfFile(static_cast<HANDLE>(m_handle))) {
        m_lastError = GetLastError();
        return false;
    }
    return true;
}

#else

std::uint32_t NativeLogFile::open(const QString& path) {
    close();
    const QByteArray native = QFile::encodeName(path);
    int fd = -1;
    do {
        fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return m_lastError = errnoCode();
    // Stands in for the Windows share mode: a second writer that also locks finds the file busy.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        m_lastError = errnoCode();
        ::close(fd);
        return m_lastError;
    }
    m_fd = fd;
    return m_lastError = 0;
}

void NativeLogFile::close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

bool NativeLogFile::isPathNotFound(std::uint32_t code) {
    return code == ENOENT;
}

std::uint32_t NativeLogFile::makeFolder(const QString& folder, const QString& templateFolder) {
    mode_t mode = 0777;
    struct stat model {};
    if (::stat(QFile::encodeName(templateFolder).constData(), &model) == 0)
        mode = model.st_mode & 07777;
    return ::mkdir(QFile::encodeName(folder).constData(), mode) == 0 ? 0 : errnoCode();
}

qint64 NativeLogFile::size() {
    struct stat s {};
    if (::fstat(m_fd, &s) != 0) {
        m_lastError = errnoCode();
        return -1;
    }
    return s.st_size;
}

QByteArray NativeLogFile::readFromStart(qint64 maxBytes) {
    QByteArray out;
    if (maxBytes <= 0)
        return out;
    out.resize(maxBytes);
    qint64 done = 0;
    while (done < maxBytes) {
        const ssize_t got = ::pread(m_fd, out.data() + done, static_cast<size_t>(maxBytes - done), done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            m_lastError = errnoCode();
        if (got <= 0)
            break;
        done += got;
    }
    out.resize(done);
    return out;
}

qint64 NativeLogFile::writeAt(qint64 offset, QByteArrayView bytes) {
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t put =
            ::pwrite(m_fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done), offset + done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            m_lastError = errnoCode();
        if (put <= 0)
            break;
        done += put;
    }
    return done;
}

bool NativeLogFile::truncate(qint64 size) {
    if (::ftruncate(m_fd, size) != 0) {
        m_lastError = errnoCode();
        return false;
    }
    return true;
}

#endif
