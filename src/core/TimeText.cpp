#include "TimeText.h"

namespace TimeText {

QString userTimeFormat(const QLocale& locale) {
    const QString format = locale.timeFormat(QLocale::LongFormat);
    // Drop the time-zone field ('t' outside quoted text) and the spaces it leaves behind.
    QString result;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        result.append(c);
    }
    result = result.trimmed();
    while (result.contains(QLatin1String("  ")))
        result.replace(QLatin1String("  "), QLatin1String(" "));
    return result;
}

QString userTime(const QTime& time, const QLocale& locale) {
    return locale.toString(time, userTimeFormat(locale));
}

} // namespace TimeText
