#include "RunProgram.h"

#include "EngineLog.h"
#include "system/ProgramLauncher.h"

void RunProgram(ProgramLauncher& launcher, const QString& path) {
    const QString commandLine = path.trimmed();
    if (commandLine.isEmpty())
        return;
    if (!launcher.startDetached(commandLine))
        qCWarning(lcEngine) << "program could not be started:" << commandLine;
}
