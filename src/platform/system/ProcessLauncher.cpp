#include "ProcessLauncher.h"

#include "system/SystemLog.h"

#include <QFileInfo>
#include <QProcess>

ProcessLauncher::Command ProcessLauncher::split(const QString& commandLine) {
    const QString line = commandLine.trimmed();
    if (line.isEmpty())
        return {};
    if (!line.startsWith(QLatin1Char('"'))) {
        for (qsizetype space = line.indexOf(QLatin1Char(' ')); space > 0;
             space = line.indexOf(QLatin1Char(' '), space + 1)) {
            const QString candidate = line.left(space);
            if (QFileInfo(candidate).isFile())
                return {candidate, QProcess::splitCommand(line.mid(space + 1))};
        }
        if (QFileInfo(line).isFile())
            return {line, {}};
    }
    QStringList words = QProcess::splitCommand(line);
    if (words.isEmpty())
        return {};
    const QString program = words.takeFirst();
    return {program, words};
}

bool ProcessLauncher::startDetached(const QString& commandLine) {
    const Command command = split(commandLine);
    if (command.program.isEmpty())
        return false;
    qint64 pid = 0;
    const bool started = QProcess::startDetached(command.program, command.arguments, QString(), &pid);
    qCDebug(lcSystem) << "start" << command.program << command.arguments << (started ? "pid" : "failed") << pid;
    return started;
}
