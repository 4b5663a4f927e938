#pragma once

#include <QString>

// The folder that holds devices.dat, humid_e.dat, the sounds, the help and the write-error log.
namespace ProgramFolder {

struct Sources {
    QString homeArgument;  // --home DIR
    QString environment;   // ORVALIS_HOME
    QString executableDir; // portable install when it already holds devices.dat
    QString userDataDir;   // per-user data folder
};

// First of: --home, ORVALIS_HOME, the executable's folder when it holds devices.dat, the per-user folder.
QString resolve(const Sources& sources);
// The same from the process: arguments, environment and standard locations.
QString resolveForProcess(const QStringList& arguments);

// A path inside the folder, written with the platform's separators.
QString filePath(const QString& folder, const QString& relative);
// The file of that name in the folder, its name compared without regard to case (a folder copied from Windows
// may hold "DEVICES.DAT"); an exact match wins. When none exists, the path with the name as given.
QString findFile(const QString& folder, const QString& name);
QString defaultAlarmSound(const QString& folder);
QString defaultReadErrorSound(const QString& folder);
// "Logs" under the folder, ending with a separator.
QString defaultLogDir(const QString& folder);

// Copies the bundled files (compiled-in resources under :/bundled) that the folder lacks; makes the folder.
bool installBundledFiles(const QString& folder);

} // namespace ProgramFolder
