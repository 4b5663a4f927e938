#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace ProgramFolder {

QString resolve(const Sources& s) {
    if (!s.homeArgument.isEmpty())
        return QDir(s.homeArgument).absolutePath();
    if (!s.environment.isEmpty())
        return QDir(s.environment).absolutePath();
    if (!s.executableDir.isEmpty() && QFileInfo::exists(QDir(s.executableDir).filePath(QStringLiteral("devices.dat"))))
        return QDir(s.executableDir).absolutePath();
    return QDir(s.userDataDir).absolutePath();
}

QString resolveForProcess(const QStringList& arguments) {
    Sources s;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--home") && i + 1 < arguments.size())
            s.homeArgument = arguments[i + 1];
        else if (a.startsWith(QLatin1String("--home=")))
            s.homeArgument = a.mid(7);
    }
    s.environment = qEnvironmentVariable("ORVALIS_HOME");
    s.executableDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    s.userDataDir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Orvalis");
    return resolve(s);
}

QString filePath(const QString& folder, const QString& relative) {
    return QDir::toNativeSeparators(QDir(folder).filePath(relative));
}

QString findFile(const QString& folder, const QString& name) {
    const QDir dir(folder);
    const QString exact = dir.filePath(name);
    if (QFileInfo::exists(exact))
        return QDir::toNativeSeparators(exact);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return QDir::toNativeSeparators(dir.filePath(entry));
    }
    return QDir::toNativeSeparators(exact);
}

QString defaultAlarmSound(const QString& folder) {
    return filePath(folder, QStringLiteral("Sounds/Alarm0.Wav"));
}

QString defaultReadErrorSound(const QString& folder) {
    return filePath(folder, QStringLiteral("Sounds/Electr.Wav"));
}

QString defaultLogDir(const QString& folder) {
    return filePath(folder, QStringLiteral("Logs")) + QDir::separator();
}

bool installBundledFiles(const QString& folder) {
    bool ok = QDir().mkpath(folder);
    const QString root = QStringLiteral(":/bundled");
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = source.mid(root.size() + 1);
        const QString target = QDir(folder).filePath(relative);
        if (QFileInfo::exists(target))
            continue;
        ok = QDir().mkpath(QFileInfo(target).absolutePath()) && ok;
        ok = QFile::copy(source, target) && ok;
        // Resource files come out read-only; the user owns these copies.
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
    }
    return ok;
}

} // namespace ProgramFolder
