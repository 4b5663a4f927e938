#pragma once

#include <QString>

// Starts programs for the alarms and the property pages. Nothing waits for a started program.
class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    // Starts the command line (a program and its arguments) detached; false when it could not be started.
    virtual bool startDetached(const QString& commandLine) = 0;
};
