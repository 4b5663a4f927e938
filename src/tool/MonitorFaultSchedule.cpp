/*
 * Parses a fault schedule into lists of commands keyed by pass number, giving up with file name
 * and line number at the first malformed line.
 */
#include "MonitorFaultSchedule.h"

#include <QFile>

std::optional<MonitorFaultSchedule> MonitorFaultSchedule::load(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    MonitorFaultSchedule schedule;
    int number = 0;
    while (!file.atEnd()) {
        ++number;
        QString line = QString::fromUtf8(file.readLine());
        // Without a "#", indexOf() gives -1 and left(-1) keeps the whole line.
        line = line.left(line.indexOf(QLatin1Char('#'))).trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        bool ok = false;
        const int pass = line.left(space).toInt(&ok);
        if (space < 0 || !ok || pass < 0) {
            *error = QStringLiteral("%1:%2: expected \"PASS COMMAND\"").arg(path).arg(number);
            return std::nullopt;
        }
        // Several lines for one pass add up in file order: "5 a" and "5 b" give the list a, b.
        schedule.m_commands[pass].append(line.mid(space + 1).trimmed());
    }
    return schedule;
}
