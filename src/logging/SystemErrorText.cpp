#include "SystemErrorText.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <climits>
#include <cstring>
#endif

namespace {

#ifndef Q_OS_WIN
// strerror_r comes in two flavours: XSI returns a status and fills the buffer, GNU returns the text.
[[maybe_unused]] const char* strerrorResult(int status, const char* buffer) {
    return status == 0 ? buffer : nullptr;
}
[[maybe_unused]] const char* strerrorResult(const char* text, const char*) {
    return text;
}
#endif

} // namespace

namespace SystemErrorText {

QString forCode(std::uint32_t code) {
#ifdef Q_OS_WIN
    wchar_t buffer[1024];
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                        buffer, 1024, nullptr);
    if (length == 0)
        return {};
    QString text = QString::fromWCharArray(buffer, static_cast<qsizetype>(length));
    text.chop(2);
    return text;
#else
    if (code > static_cast<std::uint32_t>(INT_MAX))
        return {};
    const int number = static_cast<int>(code);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
    if (strerrordesc_np(number) == nullptr)
        return {};
#endif
    char buffer[1024] = {};
    const char* text = strerrorResult(strerror_r(number, buffer, sizeof buffer), buffer);
    if (text == nullptr)
        return {};
    const QString result = QString::fromLocal8Bit(text);
    // Other C libraries answer an unknown code with a made-up sentence rather than nothing.
    if (result.startsWith(QLatin1String("Unknown error")) || result == QLatin1String("No error information"))
        return {};
    return result;
#endif
}

} // namespace SystemErrorText
